/*
 * Reads and writes the application's own settings as sectioned key=value text: MIDI ports, panel
 * values by name, window position and always-on-top, and the program file. Load hands a file's
 * text to Parse, and Save writes what Format builds under the same section and key names.
 */
#include "app/AppSettings.h"

#include "platform/FileSystem.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kPortsSection = "midi";
constexpr const char* kValuesSection = "panel";
constexpr const char* kWindowSection = "window";
constexpr const char* kFilesSection = "files";
// Screen coordinates beyond this are not a place on any screen.
constexpr double kFarthestCoordinate = 1 << 20;
// Load treats larger files as unreadable and returns defaults.
constexpr std::size_t kLargestFile = 1 << 20;

// getline leaves '\r' on CRLF lines; stripping it lets "[midi]\r" match and keeps it out of
// values.
std::string WithoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

bool ReadNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "1.5x" fails at 'x', and "inf" or "nan" fail isfinite.
    return *end == '\0' && std::isfinite(value);
}

bool ReadCoordinate(const std::string& text, int& coordinate) {
    double value = 0.0;
    // Only whole numbers within ±2^20 pass: "12.0" gives 12, while "12.5" and "2000000" are
    // rejected, which keeps the int conversion in range.
    if (!ReadNumber(text, value) || value != std::floor(value) ||
        std::fabs(value) > kFarthestCoordinate) {
        return false;
    }
    coordinate = int(value);
    return true;
}

void ReadWindowLine(const std::string& key, const std::string& value, AppSettings& settings,
                    std::optional<int>& x, std::optional<int>& y) {
    int coordinate = 0;
    if (key == "x" && ReadCoordinate(value, coordinate)) x = coordinate;
    if (key == "y" && ReadCoordinate(value, coordinate)) y = coordinate;
    // Any value other than "1" turns it off.
    if (key == "always-on-top") settings.alwaysOnTop = value == "1";
}

}  // namespace

AppSettings AppSettings::Parse(const std::string& text) {
    AppSettings settings;
    std::optional<int> x;
    std::optional<int> y;
    std::istringstream lines(text);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        line = WithoutLineEnd(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        // Blank lines, lines without '=' and lines with an empty key are skipped.
        if (equals == std::string::npos || equals == 0) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (section == kPortsSection) {
            if (key == "output") settings.outputPort = value;
            if (key == "input") settings.inputPort = value;
        } else if (section == kValuesSection) {
            double number = 0.0;
            // Unreadable numbers are dropped; a repeated key keeps its last readable value.
            if (ReadNumber(value, number)) settings.values[key] = number;
        } else if (section == kWindowSection) {
            ReadWindowLine(key, value, settings, x, y);
        } else if (section == kFilesSection && key == "program") {
            settings.programFile = value;
        }
    }
    // A position is kept only when both x and y were readable.
    if (x && y) settings.windowPosition = Position{*x, *y};
    return settings;
}

std::string AppSettings::Format() const {
    std::ostringstream text;
    // 17 significant digits let each double read back through strtod unchanged.
    text.precision(17);
    text << '[' << kPortsSection << "]\n";
    text << "output=" << outputPort << '\n';
    text << "input=" << inputPort << '\n';
    text << '[' << kValuesSection << "]\n";
    for (const auto& [name, value] : values) text << name << '=' << value << '\n';
    text << '[' << kWindowSection << "]\n";
    // With no position, no x or y lines are written, so Parse leaves it unset.
    if (windowPosition) text << "x=" << windowPosition->x << "\ny=" << windowPosition->y << '\n';
    text << "always-on-top=" << (alwaysOnTop ? 1 : 0) << '\n';
    text << '[' << kFilesSection << "]\n";
    text << "program=" << programFile << '\n';
    return text.str();
}

AppSettings AppSettings::Load(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (path.empty() || !platform::ReadWholeFile(path, bytes) || bytes.size() > kLargestFile) {
        // An empty path, an unreadable file and an oversized one all give defaults, with no error
        // reported.
        return {};
    }
    return Parse(std::string(bytes.begin(), bytes.end()));
}

bool AppSettings::Save(const std::string& path, std::string* reason) const {
    const std::string text = Format();
    return platform::WriteFileReplacing(
        path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), reason);
}

std::string AppSettings::PathBeside(const std::string& guiScalePath) {
    // Both separators are searched; a path with neither gives an empty string, which Load treats
    // as no file.
    const std::size_t slash = guiScalePath.find_last_of("/\\");
    if (slash == std::string::npos) return {};
    return guiScalePath.substr(0, slash + 1) + "Application.ini";
}
