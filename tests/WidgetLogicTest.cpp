// The platform-neutral halves of the editor's self-drawn widgets: double clicks, menu layout
// and navigation, the value field's text and its paste filter, the message layout.
#include "graphics/DoubleClickDetector.h"
#include "graphics/EntryText.h"
#include "graphics/MenuNavigation.h"
#include "graphics/MessageLayout.h"
#include "graphics/PasteFilter.h"
#include "graphics/PopupMenuLayout.h"
#include "graphics/ValueEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using platform::NativeMenuItem;

// Each case starts from a press at 1000 ms at 50,50. Up to 500 ms later and at most 2 pixels off
// on each axis is a double click; 1501 ms, or 3 pixels off, is not.
TEST(WidgetDoubleClick, TwoPressesCloseInTimeAndPlace) {
    const struct {
        unsigned long secondTime;
        int secondX;
        int secondY;
        bool isDouble;
    } cases[] = {
        {1100, 50, 50, true},  {1500, 50, 50, true},  {1501, 50, 50, false},
        {1100, 52, 48, true},  {1100, 53, 50, false}, {1100, 50, 47, false},
    };
    for (const auto& c : cases) {
        DoubleClickDetector detector;
        EXPECT_FALSE(detector.Press(1000, 50, 50));
        EXPECT_EQ(detector.Press(c.secondTime, c.secondX, c.secondY), c.isDouble)
            << c.secondTime << " " << c.secondX << "," << c.secondY;
    }
    DoubleClickDetector detector;
    detector.Press(0, 5, 5);
    EXPECT_TRUE(detector.Press(100, 5, 5));
    // Each double click ends the pair, so presses at 0, 100, 200 and 300 make two double clicks,
    // not three.
    EXPECT_FALSE(detector.Press(200, 5, 5)) << "a third press starts over";
    EXPECT_TRUE(detector.Press(300, 5, 5));
    detector.Press(400, 5, 5);
    // Forget drops the stored press, so the press at 450 starts a new pair although it comes only
    // 50 ms after the last.
    detector.Forget();
    EXPECT_FALSE(detector.Press(450, 5, 5)) << "another button came between";
}

namespace {

NativeMenuItem Item(const std::string& text, int identifier) {
    NativeMenuItem item;
    item.text = text;
    item.identifier = identifier;
    return item;
}

NativeMenuItem Separator(int identifier) {
    NativeMenuItem item;
    item.separator = true;
    item.identifier = identifier;
    return item;
}

}  // namespace

TEST(WidgetMenuNavigation, ArrowsSkipSeparatorsAndWrap) {
    const std::vector<NativeMenuItem> items{Item("Always on top", 0), Separator(1), Item("Init", 2),
                                            Item("&About", 3), Separator(4)};
    const MenuNavigation navigation(items);
    // -1 stands for no highlighted entry; Next and Previous skip separators and wrap around both
    // ends.
    EXPECT_EQ(navigation.Next(-1), 0);
    EXPECT_EQ(navigation.Next(0), 2);
    EXPECT_EQ(navigation.Next(3), 0) << "past the trailing separator to the top";
    EXPECT_EQ(navigation.Previous(-1), 3) << "from nothing up to the last entry";
    EXPECT_EQ(navigation.Previous(2), 0);
    EXPECT_EQ(navigation.Previous(0), 3);
    const std::vector<NativeMenuItem> onlySeparators{Separator(0)};
    // With no choosable entry the answer stays -1.
    EXPECT_EQ(MenuNavigation(onlySeparators).Next(-1), -1);
}

TEST(WidgetMenuNavigation, MnemonicsPickTheOnlyEntryOrCycle) {
    std::vector<NativeMenuItem> items{Item("&Save", 0), Item("&About", 1), Item("S&ettings", 2),
                                      Item("&Start", 3), Item("Fish && &Chips", 4)};
    // A grayed entry is not choosable; the mnemonic is the letter after a single &, matched
    // regardless of case.
    items[2].grayed = true;
    const MenuNavigation navigation(items);
    const auto about = navigation.Mnemonic(-1, 'a');
    EXPECT_EQ(about.index, 1);
    EXPECT_TRUE(about.unique);
    // Two choosable entries have S, so the first one after the highlight is chosen and unique is
    // false. Each further press moves on, wrapping from 3 back to 0.
    const auto firstS = navigation.Mnemonic(-1, 'S');
    EXPECT_EQ(firstS.index, 0);
    EXPECT_FALSE(firstS.unique);
    EXPECT_EQ(navigation.Mnemonic(0, 's').index, 3) << "the next one after the highlighted";
    EXPECT_EQ(navigation.Mnemonic(3, 's').index, 0);
    EXPECT_EQ(navigation.Mnemonic(-1, 'c').index, 4) << "&& is a plain ampersand";
    EXPECT_EQ(navigation.Mnemonic(-1, 'x').index, -1);
    EXPECT_FALSE(navigation.IsChoosable(2));
    EXPECT_TRUE(navigation.IsChoosable(1));
    // Text without a single & has no mnemonic, which is answered as 0.
    EXPECT_EQ(MenuNavigation::MnemonicOf("Fish && Chips"), 0);
}

TEST(WidgetPopupMenuLayout, RowsSeparatorsAndTheWidestTextPlaceTheEntries) {
    std::vector<NativeMenuItem> items{Item("&Init", 0), Separator(1), Item("Fish && Chips", 2)};
    // Measures 5 pixels for each shown character.
    const auto width = [](const std::string& shown) { return 5 * int(shown.size()); };
    const PopupMenuLayout narrow(items, width);
    // The height adds an edge of 3, a row of 22, a separator of 9, a row of 22 and an edge of 3.
    // The width is 120 even though the texts are narrower.
    EXPECT_EQ(narrow.Size(), (IBounds{0, 0, 120, 3 + 22 + 9 + 22 + 3})) << "the least width";
    EXPECT_EQ(narrow.EntryBounds(2), (IBounds{3, 34, 117, 56}));
    const struct {
        int x;
        int y;
        int entry;
    } points[] = {{10, 3, 0}, {10, 24, 0}, {10, 25, -1}, {10, 33, -1}, {10, 34, 2},
                  {1, 10, -1}, {10, 57, -1}, {119, 10, -1}, {-1, 10, -1}};
    // Points between rows 0 and 2 fall on the separator (y 25 to 33). Points in the 3-pixel edge,
    // or below the last row, hit no entry.
    for (const auto& p : points) EXPECT_EQ(narrow.EntryAt(p.x, p.y), p.entry) << p.x << "," << p.y;
    items.push_back(Item("An entry with a rather long text", 3));
    const PopupMenuLayout wide(items, width);
    // The 32-character text is 160 pixels wide; adding 24 on each side and the two 3-pixel edges
    // gives 214.
    EXPECT_EQ(wide.Size().right, 24 + 160 + 24 + 2 * 3) << "the widest text sets the width";
    // Shown drops the mnemonic & and turns && into a single &.
    EXPECT_EQ(PopupMenuLayout::Shown("Fish && &Chips"), "Fish & Chips");
}

TEST(WidgetEntryText, EditsAsTheWindowsFieldDoes) {
    const struct {
        const char* name;
        const char* initial;
        int maxLength;
        std::function<void(EntryText&)> edit;
        const char* expected;
    } cases[] = {
        {"typing replaces the selected text", "64", 3, [](EntryText& t) { t.Insert('-'); t.Insert('5'); }, "-5"},
        {"backspace removes the selection", "64", 3, [](EntryText& t) { t.Backspace(); }, ""},
        {"the length limit holds", "1", 3, [](EntryText& t) { t.MoveCaret(1, false); for (char c : std::string("2345")) t.Insert(c); }, "123"},
        {"a full field takes text only over a selection", "999", 3, [](EntryText& t) { t.MoveCaret(3, false); t.Insert('1'); t.MoveCaret(2, true); t.Insert('0'); }, "990"},
        {"backspace and delete at the caret", "1234", 7, [](EntryText& t) { t.MoveCaret(2, false); t.Backspace(); t.Delete(); }, "14"},
        {"the caret stays inside the text", "12", 7, [](EntryText& t) { t.MoveCaret(-5, false); t.Insert('0'); t.MoveCaret(99, false); t.Insert('9'); }, "0129"},
        {"shift-selection from the caret", "12345", 7, [](EntryText& t) { t.MoveCaret(1, false); t.MoveCaret(3, true); t.Insert('x'); }, "1x45"},
        {"an initial text longer than the limit is cut", "123456789", 4, [](EntryText&) {}, "1234"},
    };
    // MoveCaret takes a position that is clamped to the text, and its second argument extends the
    // selection instead of moving both ends. A fresh field selects its whole initial text, so the
    // first key replaces it.
    for (const auto& c : cases) {
        EntryText text(c.initial, c.maxLength);
        // In the full-field case, typing at the end of 999 is refused, while selecting back to 2
        // lets 0 replace the last 9.
        c.edit(text);
        EXPECT_EQ(text.Text(), c.expected) << c.name;
    }
    const EntryText fresh("0.50", 7);
    EXPECT_EQ(fresh.SelectionStart(), 0);
    EXPECT_EQ(fresh.SelectionEnd(), 4) << "the initial text is selected as a whole";
}

namespace {

// Each helper asks whether a field of that kind takes one character; the paste filter is given one
// of them.
bool IntegerField(unsigned character) { return ValueEntry::KindAccepts(kKindInteger, character); }
bool RealField(unsigned character) { return ValueEntry::KindAccepts(kKindReal, character); }
bool AnyTextField(unsigned character) { return ValueEntry::KindAccepts(kKindNone, character); }

}  // namespace

// Windows once left only backspace out of pasted text: a tab, line break or DEL reached a field
// that takes every character.
TEST(WidgetPasteFilter, KeepsWhatTheFieldTakesAndNoControlCharacter) {
    // Control characters 0x00 to 0x1F and 0x7F are removed even where the field takes any text;
    // the space 0x20 and bytes above 0x7F stay, as the cases show.
    const struct {
        bool (*field)(unsigned);
        std::string pasted;
        std::string kept;
    } cases[] = {
        {IntegerField, "a1b2c", "12"},
        {IntegerField, "-5\b", "-5"},
        {RealField, " 0.5\r\n", "0.5"},
        {AnyTextField, "a\tb\r\nc\x7f d", "abc d"},
        {AnyTextField, std::string("\x00\x01\x1f\x20", 4), " "},
        {AnyTextField, "caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paste_filter::Filtered(c.pasted, c.field), c.kept) << c.pasted;
        // Each byte is widened to one wide character, so the wide filter must keep the same
        // characters as the narrow one.
        const std::wstring widePasted(c.pasted.begin(), c.pasted.end());
        const std::wstring wideKept(c.kept.begin(), c.kept.end());
        EXPECT_EQ(paste_filter::Filtered(widePasted, c.field), wideKept) << c.pasted;
    }
    EXPECT_EQ(paste_filter::Filtered(std::wstring(L"\u00e9\u20ac"), AnyTextField), L"\u00e9\u20ac")
        << "UTF-16 units past ASCII are no control characters";
}

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1200;

std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line;
    return joined;
}

// A stand-in for the platform's text measure: 8 pixels a character.
int EightPixelsACharacter(const std::string& text) {
    // Counts every byte except UTF-8 continuation bytes, whose top two bits are 10, so a
    // multi-byte sequence measures as a single character.
    return 8 * int(std::count_if(text.begin(), text.end(), [](char byte) {
               return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
           }));
}

MessageLayout Laid(const std::string& text, int screenWidth, int screenHeight) {
    return MessageLayout(text, screenWidth, screenHeight, EightPixelsACharacter);
}

int WidestLine(const MessageLayout& layout) {
    int widest = 0;
    for (const std::string& line : layout.Lines()) {
        // ForEachSegment answers with the width of the line; the callback ignores the segments.
        widest = std::max(widest, layout.ForEachSegment(line, [](int, const std::string&) {}));
    }
    return widest;
}

}  // namespace

TEST(WidgetMessageLayout, LongTextWrapsWithinTheScreen) {
    const std::string longName(10000, 'W');
    std::string words;
    for (int i = 0; i < 30; ++i) words += "The port is gone, and the synthesizer hears nothing until it is back. ";
    const struct {
        std::string text;
        bool cut;  // more lines than the screen holds
    } cases[] = {
        {"MIDI input " + std::string(3000, 'n') + " is gone.", false},
        {words, false},
        {"caf\xe9 " + longName, true},
    };
    for (const auto& c : cases) {
        const MessageLayout layout = Laid(c.text, kScreenWidth, kScreenHeight);
        // The bounds for the 1600 by 1200 screen are at most 1200 pixels wide and 1140 high, and
        // each line must fit inside the two margins.
        EXPECT_LE(layout.Width(), kScreenWidth * 3 / 4) << c.text.substr(0, 20);
        EXPECT_LE(layout.Height(), kScreenHeight - 60) << c.text.substr(0, 20);
        EXPECT_LE(WidestLine(layout), layout.Width() - 2 * MessageLayout::kMargin);
        EXPECT_GT(layout.Lines().size(), 2u);
        const std::string shown = Joined(layout.Lines());
        // Only the case with 10000 characters in one word runs out of height; its text is cut and
        // ends with the three bytes checked below.
        if (c.cut) {
            EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
            EXPECT_EQ(shown.substr(0, 3), "caf") << "text that is not UTF-8 is laid out too";
        } else {
            // The other cases must lose only spaces: every other character reappears, in order.
            std::string unspaced = c.text;
            std::string shownUnspaced = shown;
            for (std::string* text : {&unspaced, &shownUnspaced}) {
                text->erase(std::remove(text->begin(), text->end(), ' '), text->end());
            }
            EXPECT_EQ(shownUnspaced, unspaced) << "wrapping loses nothing but spaces";
        }
    }
}

TEST(WidgetMessageLayout, ShortLinesTabsAndLineFeedsStayAsTheyAre) {
    const MessageLayout layout = Laid("Morvane Controller\n\nVersion\t1.0.0\r\nhttps://example.org",
                                      kScreenWidth, kScreenHeight);
    // The CR LF and the LF each end a line, the blank line between them stays, and the tab is kept
    // inside its line.
    EXPECT_EQ(layout.Lines(),
              (std::vector<std::string>{"Morvane Controller", "", "Version\t1.0.0", "https://example.org"}));
    EXPECT_EQ(layout.Height(), 20 + 4 * 20 + 20 + 28 + 20);
    // A text this short is as wide as its widest line plus both margins.
    EXPECT_EQ(layout.Width(), WidestLine(layout) + 2 * MessageLayout::kMargin);
    const MessageLayout small = Laid("Hello", 400, 300);
    // On a 400 by 300 screen, three quarters of the width is 300.
    EXPECT_LE(small.Width(), 300);
    EXPECT_EQ(small.Lines(), std::vector<std::string>{"Hello"});
}
