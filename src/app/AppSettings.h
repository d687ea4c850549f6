#pragma once

#include <map>
#include <string>

// What the application remembers between runs: the chosen MIDI ports and the panel's
// values by parameter name. Kept in a small "[section]" / "key=value" text file beside the
// scale settings; written whole to a temporary file and renamed over the old one.
struct AppSettings {
    std::string outputPort;
    std::string inputPort;
    std::map<std::string, double> values;

    // Lines that do not fit the format, and values that are not finite numbers, are skipped.
    static AppSettings Parse(const std::string& text);
    std::string Format() const;

    // A missing or unreadable file gives empty settings.
    static AppSettings Load(const std::string& path);
    bool Save(const std::string& path) const;

    // The file beside GuiScale.ini.
    static std::string PathBeside(const std::string& guiScalePath);
};
