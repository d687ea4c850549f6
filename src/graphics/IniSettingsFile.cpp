/*
 * Holds the file as lines in memory. Get and Set each Load the whole file again, list the sections
 * from those lines, and find the key's line in the named section. Set then replaces or inserts
 * that line and Stores everything back. Section positions are line indices, so they are rebuilt
 * whenever the lines change.
 */
#include "graphics/IniSettingsFile.h"

#include "platform/FileSystem.h"

#include <cstdint>
#include <locale>
#include <sstream>
#include <string_view>

namespace {
// Any '[' anywhere in a line makes it a header line, not only one at the start.
bool IsHeader(const std::string& line) { return line.find('[') != std::string::npos; }
}  // namespace

std::string IniSettingsFile::FormatNumber(double value) {
    std::ostringstream text;
    // The classic locale keeps a '.' decimal point whatever the user's locale, matching how Get
    // reads numbers back.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// Lines end at each line feed; a carriage return stays part of its line. A file with no
// section at all is emptied.
void IniSettingsFile::Load() {
    lines_.clear();
    std::vector<std::uint8_t> bytes;
    if (platform::ReadWholeFile(path_, bytes)) {
        std::string line;
        for (std::uint8_t byte : bytes) {
            if (byte == '\n') {
                lines_.push_back(std::move(line));
                line.clear();
            } else {
                line.push_back(char(byte));
            }
        }
        // A last line with no line feed after it is kept; an empty tail adds no line.
        if (!line.empty()) lines_.push_back(std::move(line));
    }
    // A missing or unreadable file leaves no lines and no sections, so an empty file is written.
    if (Sections().empty()) {
        lines_.clear();
        Store();
    }
}

void IniSettingsFile::Store() {
    std::string text;
    for (const std::string& line : lines_) text += line + '\n';
    platform::WriteFileReplacing(path_, reinterpret_cast<const std::uint8_t*>(text.data()),
                                 text.size());
}

std::vector<IniSettingsFile::Section> IniSettingsFile::Sections() const {
    std::vector<Section> sections;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!IsHeader(lines_[i])) continue;
        // Each section ends where the next header starts; the last one runs to the end of the
        // lines.
        if (!sections.empty()) sections.back().end = i;
        // A header written with CR LF line ends still names its section: the carriage return
        // is not taken for the closing bracket.
        std::string_view line = lines_[i];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first and last characters are dropped, so "[gui]" gives "gui"; a header of one
        // character gets an empty name.
        std::string name(line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view());
        sections.push_back(Section{std::move(name), i, lines_.size()});
    }
    return sections;
}

const IniSettingsFile::Section* IniSettingsFile::FindSection(const std::vector<Section>& sections,
                                                             const std::string& name) const {
    for (const Section& section : sections) {
        // When a name appears twice the first wins; the pointer points into `sections` and lives
        // only as long as it.
        if (section.name == name) return &section;
    }
    return nullptr;
}

std::size_t IniSettingsFile::FindKeyLine(const Section& section, const std::string& key) const {
    const std::string marker = key + "=";
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        // key= may stand anywhere in the line; the first such line in the section is taken.
        if (lines_[i].find(marker) != std::string::npos) return i;
    }
    return lines_.size();
}

double IniSettingsFile::Get(const std::string& section, const std::string& key, double fallback) {
    Load();
    const std::vector<Section> sections = Sections();
    const Section* found = FindSection(sections, section);
    if (!found) return fallback;
    const std::size_t line = FindKeyLine(*found, key);
    if (line == lines_.size()) return fallback;
    const std::string& text = lines_[line];
    // The number is read from just after the first key=, so "guiscale=1.5" gives 1.5.
    std::istringstream value(text.substr(text.find(key + "=") + key.size() + 1));
    value.imbue(std::locale::classic());
    double number = 0.0;
    if (!(value >> number)) return 0.0;
    return number;
}

void IniSettingsFile::Set(const std::string& section, const std::string& key, double value) {
    Load();
    std::vector<Section> sections = Sections();
    if (!FindSection(sections, section)) {
        lines_.push_back("[" + section + "]");
        // Rebuilt so the new header, appended last, has a section ending at the end of the lines.
        sections = Sections();
    }
    const Section& found = *FindSection(sections, section);
    const std::string keyLine = key + "=" + FormatNumber(value);
    const std::size_t line = FindKeyLine(found, key);
    if (line < lines_.size()) {
        lines_[line] = keyLine;
    } else {
        // A new key goes right after the section's last line; in a fresh section, right after its
        // header.
        lines_.insert(lines_.begin() + std::ptrdiff_t(found.end), keyLine);
    }
    Store();
}
