/*
 * Sizes a message window from its text. Each input line is word-wrapped to the widest pixel width,
 * and words too wide on their own are split by a binary search. The lines are then cut to what the
 * screen height holds, with kEllipsis ending the last one. The window size follows from the lines,
 * the margins and the button, with all widths measured through LineWidth.
 */
#include "graphics/MessageLayout.h"

#include "graphics/ValidUtf8.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace {

constexpr int kFrameAllowance = 64;  // the window manager's title bar and borders
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// UTF-8 continuation bytes are 10xxxxxx; every other byte starts a character.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset after the first `characters` characters of UTF-8 text.
std::size_t OffsetAfter(const std::string& text, std::size_t characters) {
    std::size_t offset = 0;
    for (std::size_t counted = 0; offset < text.size(); ++offset) {
        // Stops at the start byte of character number `characters`, counted from 0; with fewer
        // characters the text's size is returned, so "abc" with 2 gives 2.
        if (StartsCharacter(text[offset]) && counted++ == characters) break;
    }
    return offset;
}

std::size_t CharacterCount(const std::string& text) {
    return std::size_t(std::count_if(text.begin(), text.end(), StartsCharacter));
}

}  // namespace

ITextStyle MessageLayout::TextStyle() {
    ITextStyle style;
    style.size = 15;
    style.alignment = kAlignLeft;
    return style;
}

int MessageLayout::LineWidth(const std::string& line) const {
    return ForEachSegment(line, [](int, const std::string&) {});
}

MessageLayout::MessageLayout(const std::string& text, int screenWidth, int screenHeight,
                             TextWidth textWidth)
    : textWidth_(std::move(textWidth)) {
    // At most three quarters of the screen, but never narrower than the button with its margins: a
    // 1920 screen gives 1440.
    const int widestWindow = std::max(screenWidth * 3 / 4, kButtonWidth + 2 * kMargin);
    const int widest = widestWindow - 2 * kMargin;
    const int tallest = screenHeight - kFrameAllowance - 3 * kMargin - kButtonHeight;
    std::istringstream stream(IsValidUtf8(text) ? text : WithReplacementCharacters(text));
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Wrap(line, widest);
    }
    // At least one line is kept however short the screen.
    Shorten(std::size_t(std::max(tallest / kLineHeight, 1)), widest);
    int widestLine = 0;
    for (const std::string& line : lines_) widestLine = std::max(widestLine, LineWidth(line));
    width_ = std::max(std::min(widestLine, widest) + 2 * kMargin, kButtonWidth + 2 * kMargin);
    height_ = kMargin + int(lines_.size()) * kLineHeight + kMargin + kButtonHeight + kMargin;
}

void MessageLayout::Wrap(const std::string& line, int widest) {
    std::string current;
    bool started = false;
    std::istringstream words(line);
    // Words are split on single spaces; runs of spaces give empty words that still rejoin with one
    // space each, so spacing is kept.
    for (std::string word; std::getline(words, word, ' ');) {
        const std::string longer = started ? current + ' ' + word : word;
        if (LineWidth(longer) <= widest) {
            current = longer;
            started = true;
            continue;
        }
        if (started) lines_.push_back(current);
        BreakWord(word, widest);
        current = word;
        started = true;
    }
    // Every input line adds at least one line, so an empty one stays blank.
    lines_.push_back(current);
}

// Moves whole lines off the front of a word too wide for one; what is left fits.
void MessageLayout::BreakWord(std::string& word, int widest) {
    while (LineWidth(word) > widest) {
        // Every character is at least a pixel wide: a line holds no more than `widest`.
        std::size_t low = 1;
        std::size_t high = std::min(CharacterCount(word), std::size_t(widest));
        while (low < high) {
            // Rounding up makes `low` advance each time. The search ends on the longest prefix
            // that fits, and on at least one character, so each pass shortens the word.
            const std::size_t middle = (low + high + 1) / 2;
            if (LineWidth(word.substr(0, OffsetAfter(word, middle))) <= widest) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        const std::size_t cut = OffsetAfter(word, low);
        lines_.push_back(word.substr(0, cut));
        word.erase(0, cut);
    }
}

void MessageLayout::Shorten(std::size_t mostLines, int widest) {
    if (lines_.size() <= mostLines) return;
    lines_.resize(mostLines);
    std::string& last = lines_.back();
    // Characters come off the end until the line with kEllipsis fits or nothing is left.
    while (!last.empty() && LineWidth(last + kEllipsis) > widest) {
        last.erase(OffsetAfter(last, CharacterCount(last) - 1));
    }
    last += kEllipsis;
}

IBounds MessageLayout::ButtonBounds() const {
    // Centred across the width, one margin above the bottom.
    const int left = (width_ - kButtonWidth) / 2;
    const int top = height_ - kMargin - kButtonHeight;
    return {left, top, left + kButtonWidth, top + kButtonHeight};
}
