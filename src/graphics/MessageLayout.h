#pragma once

#include "graphics/GraphicsTypes.h"

#include <functional>
#include <string>
#include <vector>

// Where a message window puts its text and its OK button. Line feeds and tab stops are kept
// as a Windows message box shows them; a line wider than the window may be is wrapped at its
// spaces, and a word wider than that (a long port or file name) is broken where it reaches
// the edge. The window stays within the screen: at most three quarters of its width, and no
// taller than its height less room for the window manager's frame; text that does not fit
// ends with "…". Text that is not UTF-8 is laid out with replacement characters. The platform
// measures the text: `TextWidth` answers the width of one line in TextStyle().
class MessageLayout {
public:
    using TextWidth = std::function<int(const std::string& text)>;

    static constexpr int kMargin = 20;
    static constexpr int kLineHeight = 20;
    static constexpr int kButtonWidth = 88;
    static constexpr int kButtonHeight = 28;

    MessageLayout(const std::string& text, int screenWidth, int screenHeight, TextWidth textWidth);

    static ITextStyle TextStyle();
    // Calls segment(x, piece) for each piece of a line between tabs; answers the line's width.
    template <typename Segment>
    int ForEachSegment(const std::string& line, Segment&& segment) const;

    const std::vector<std::string>& Lines() const { return lines_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    IBounds ButtonBounds() const;

private:
    int LineWidth(const std::string& line) const;
    void Wrap(const std::string& line, int widest);
    void BreakWord(std::string& word, int widest);
    void Shorten(std::size_t mostLines, int widest);

    TextWidth textWidth_;
    std::vector<std::string> lines_;
    int width_ = 0;
    int height_ = 0;
};

template <typename Segment>
int MessageLayout::ForEachSegment(const std::string& line, Segment&& segment) const {
    constexpr int kTabStop = 48;
    int x = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        const std::string piece = line.substr(start, tab == std::string::npos ? tab : tab - start);
        segment(x, piece);
        x += textWidth_(piece);
        if (tab == std::string::npos) return x;
        x = (x / kTabStop + 1) * kTabStop;
        start = tab + 1;
    }
}
