// Every instance a test makes reads and writes the user's scale settings file. The whole test
// program gets a settings folder of its own, so that no run touches the machine user's file
// and no earlier run changes what a test sees.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct IsolatedSettingsFolder {
    std::filesystem::path folder;

    IsolatedSettingsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-tests-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~IsolatedSettingsFolder() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

const IsolatedSettingsFolder settingsFolder;

}  // namespace
