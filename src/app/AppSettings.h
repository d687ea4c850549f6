#pragma once

#include <map>
#include <optional>
#include <string>

// What the application remembers between runs: the chosen MIDI ports, the panel's values by
// parameter name, where the window was and whether it stayed on top, and the last program
// file. Kept in a small "[section]" / "key=value" text file beside the scale settings;
// written whole to a temporary file and renamed over the old one.
struct AppSettings {
    struct Position {
        int x = 0;
        int y = 0;
        bool operator==(const Position& other) const { return x == other.x && y == other.y; }
    };

    std::string outputPort;
    std::string inputPort;
    std::map<std::string, double> values;
    // The window's client area on the screen; none until the window was shown.
    std::optional<Position> windowPosition;
    bool alwaysOnTop = false;
    std::string programFile;

    // Lines that do not fit the format, and values that are not finite numbers, are skipped.
    static AppSettings Parse(const std::string& text);
    std::string Format() const;

    // A missing or unreadable file gives empty settings.
    static AppSettings Load(const std::string& path);
    // False with the reason (a sentence without its full stop) when the file was not written.
    bool Save(const std::string& path, std::string* reason = nullptr) const;

    // The file beside GuiScale.ini.
    static std::string PathBeside(const std::string& guiScalePath);
};
