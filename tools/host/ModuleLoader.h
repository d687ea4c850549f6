#pragma once

#include <string>

// Loads a plugin module file and finds the functions it exports. The only place in the host
// that knows how each operating system does this.
class ModuleLoader {
public:
    // Any exported function; callers cast it to the shape they expect.
    using ExportedFunction = void (*)();

    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Loads the module at path. On failure returns false and says why in error.
    bool Load(const std::string& path, std::string& error);
    void Unload();
    // The exported function called name, or null when the module has none.
    ExportedFunction Find(const char* name) const;
    // The exported data object called name, or null.
    const void* FindData(const char* name) const;

private:
    void* handle_ = nullptr;
};
