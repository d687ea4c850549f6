/*
 * Hides how each platform opens a module behind one handle: LoadLibrary and GetProcAddress on
 * Windows, dlopen and dlsym elsewhere. Load unloads any earlier module first, Find and FindData
 * return null while nothing is loaded, and the destructor unloads, so pointers found stay valid
 * only while the loader holds that module.
 */
#include "ModuleLoader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

ModuleLoader::~ModuleLoader() { Unload(); }

#ifdef _WIN32

bool ModuleLoader::Load(const std::string& path, std::string& error) {
    // The previous module is freed even when the new one fails to load, leaving handle_ null.
    Unload();
    handle_ = LoadLibraryA(path.c_str());
    if (handle_ == nullptr) {
        error = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

void ModuleLoader::Unload() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

ModuleLoader::ExportedFunction ModuleLoader::Find(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<ExportedFunction>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

const void* ModuleLoader::FindData(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<const void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

bool ModuleLoader::Load(const std::string& path, std::string& error) {
    Unload();
    // dlopen only searches the library path for names without a slash.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol now, so a missing one fails here instead of at its first
    // call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    handle_ = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror can return null, hence the fallback message.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "dlopen failed";
        return false;
    }
    return true;
}

void ModuleLoader::Unload() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
}

ModuleLoader::ExportedFunction ModuleLoader::Find(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<ExportedFunction>(dlsym(handle_, name));
}

const void* ModuleLoader::FindData(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return dlsym(handle_, name);
}

#endif
