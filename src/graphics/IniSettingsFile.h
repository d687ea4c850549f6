#pragma once

#include <string>
#include <vector>

// A small line-based settings file of "[section]" headers and "key=value" lines, shared by
// every instance of the plugin for one user. Each access reads the file again, so a change
// made by another instance is seen; each change rewrites the whole file, replacing it at
// once so that a reader never sees half of it. Last writer wins. Editor thread.
class IniSettingsFile {
public:
    explicit IniSettingsFile(std::string path) : path_(std::move(path)) {}

    // The number after key= in the section, or `fallback` when the section or key is missing.
    // A value that does not start with a number reads as 0.
    double Get(const std::string& section, const std::string& key, double fallback);
    void Set(const std::string& section, const std::string& key, double value);

    // A double as a stream prints it by default: six significant digits, no trailing zeros.
    static std::string FormatNumber(double value);

private:
    struct Section {
        std::string name;
        std::size_t header;  // line of the header
        std::size_t end;     // one past the section's last line
    };

    void Load();
    void Store();
    std::vector<Section> Sections() const;
    const Section* FindSection(const std::vector<Section>& sections,
                               const std::string& name) const;
    // The first line of the section holding key=; lines_.size() when none.
    std::size_t FindKeyLine(const Section& section, const std::string& key) const;

    std::string path_;
    std::vector<std::string> lines_;
};
