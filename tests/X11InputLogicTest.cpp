// The parts of the X11 editor window that decide by themselves, without a display: keys,
// double clicks, menu navigation, the value field's text and the file dialog's command.
#include "platform/x11/DoubleClickDetector.h"
#include "platform/x11/EntryText.h"
#include "platform/x11/FileChooser.h"
#include "platform/x11/PortalFileChooser.h"
#include "platform/x11/KeyTranslation.h"
#include "platform/x11/MenuNavigation.h"
#include "platform/x11/MessageLayout.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace platform::x11;

TEST(X11Keys, MapToTheVirtualKeysTheControlsKnow) {
    const struct {
        unsigned long keysym;
        int virtualKey;
    } cases[] = {
        {XK_space, 0x20}, {XK_Left, 0x25},   {XK_Up, 0x26},       {XK_Right, 0x27}, {XK_Down, 0x28},
        {XK_KP_Up, 0x26}, {XK_a, 'A'},       {XK_Z, 'Z'},         {XK_0, '0'},      {XK_9, '9'},
        {XK_Return, 0x0D}, {XK_Escape, 0x1B}, {XK_F5, 0x74},      {XK_KP_7, 0x67},  {XK_Shift_L, 0},
        {XK_eacute, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyOf(c.keysym), c.virtualKey) << std::hex << c.keysym;
}

TEST(X11DoubleClick, TwoPressesCloseInTimeAndPlace) {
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
    EXPECT_FALSE(detector.Press(200, 5, 5)) << "a third press starts over";
    EXPECT_TRUE(detector.Press(300, 5, 5));
    detector.Press(400, 5, 5);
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

TEST(X11MenuNavigation, ArrowsSkipSeparatorsAndWrap) {
    const std::vector<NativeMenuItem> items{Item("Always on top", 0), Separator(1), Item("Init", 2),
                                            Item("&About", 3), Separator(4)};
    const MenuNavigation navigation(items);
    EXPECT_EQ(navigation.Next(-1), 0);
    EXPECT_EQ(navigation.Next(0), 2);
    EXPECT_EQ(navigation.Next(3), 0) << "past the trailing separator to the top";
    EXPECT_EQ(navigation.Previous(-1), 3) << "from nothing up to the last entry";
    EXPECT_EQ(navigation.Previous(2), 0);
    EXPECT_EQ(navigation.Previous(0), 3);
    const std::vector<NativeMenuItem> onlySeparators{Separator(0)};
    EXPECT_EQ(MenuNavigation(onlySeparators).Next(-1), -1);
}

TEST(X11MenuNavigation, MnemonicsPickTheOnlyEntryOrCycle) {
    std::vector<NativeMenuItem> items{Item("&Save", 0), Item("&About", 1), Item("S&ettings", 2),
                                      Item("&Start", 3), Item("Fish && &Chips", 4)};
    items[2].grayed = true;
    const MenuNavigation navigation(items);
    const auto about = navigation.Mnemonic(-1, 'a');
    EXPECT_EQ(about.index, 1);
    EXPECT_TRUE(about.unique);
    const auto firstS = navigation.Mnemonic(-1, 'S');
    EXPECT_EQ(firstS.index, 0);
    EXPECT_FALSE(firstS.unique);
    EXPECT_EQ(navigation.Mnemonic(0, 's').index, 3) << "the next one after the highlighted";
    EXPECT_EQ(navigation.Mnemonic(3, 's').index, 0);
    EXPECT_EQ(navigation.Mnemonic(-1, 'c').index, 4) << "&& is a plain ampersand";
    EXPECT_EQ(navigation.Mnemonic(-1, 'x').index, -1);
    EXPECT_FALSE(navigation.IsChoosable(2));
    EXPECT_TRUE(navigation.IsChoosable(1));
    EXPECT_EQ(MenuNavigation::MnemonicOf("Fish && Chips"), 0);
}

TEST(X11EntryText, EditsAsTheWindowsFieldDoes) {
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
    for (const auto& c : cases) {
        EntryText text(c.initial, c.maxLength);
        c.edit(text);
        EXPECT_EQ(text.Text(), c.expected) << c.name;
    }
    const EntryText fresh("0.50", 7);
    EXPECT_EQ(fresh.SelectionStart(), 0);
    EXPECT_EQ(fresh.SelectionEnd(), 4) << "the initial text is selected as a whole";
}

TEST(X11FileChooser, AsksTheDialogProgramsForTheRightFile) {
    EXPECT_EQ(FileChooser::CommandFor("zenity", FileAction::kSave, "/home/u/state.fxp", "fxp", 0),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Save",
                                        "--filename=/home/u/state.fxp", "--save",
                                        "--confirm-overwrite", "--file-filter=*.fxp"}));
    EXPECT_EQ(FileChooser::CommandFor("zenity", FileAction::kOpen, "/home/u/", "fxp fxb", 0),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Open",
                                        "--filename=/home/u/", "--file-filter=*.fxp *.fxb"}));
    EXPECT_EQ(FileChooser::CommandFor("kdialog", FileAction::kOpen, "/home/u/", "fxp", 42),
              (std::vector<std::string>{"kdialog", "--attach", "42", "--getopenfilename",
                                        "/home/u/", "*.fxp"}));
    const struct {
        const char* chosen;
        const char* saved;
    } saves[] = {{"/a/state", "/a/state.fxp"},
                 {"/a/state.fxp", "/a/state.fxp"},
                 {"/a/my.state", "/a/my.state"},
                 {"/a.b/state", "/a.b/state.fxp"}};
    for (const auto& s : saves) EXPECT_EQ(FileChooser::WithDefaultExtension(s.chosen, "fxp"), s.saved);
    EXPECT_EQ(FileChooser::FolderOf("/a/b/state.fxp"), "/a/b/");
}

TEST(X11FileChooser, TurnsThePortalsFileUrisIntoPaths) {
    const struct {
        const char* uri;
        const char* path;
    } uris[] = {
        {"file:///home/u/state.fxp", "/home/u/state.fxp"},
        {"file:///home/u/my%20state.fxp", "/home/u/my state.fxp"},
        {"file:///home/u/%C3%A9t%C3%A9.fxp", "/home/u/\xC3\xA9t\xC3\xA9.fxp"},
        {"file:///a/%2fb%3A", "/a//b:"},
        {"file://localhost/a/b", "/a/b"},
        {"file:///a/100%", "/a/100%"},
        {"file:///a/%zz%4", "/a/%zz%4"},
        {"file://otherhost/a/b", ""},
        {"http://example.org/a", ""},
        {"/home/u/state.fxp", ""},
        {"", ""},
    };
    for (const auto& u : uris) EXPECT_EQ(PortalFileChooser::PathOfFileUri(u.uri), u.path) << u.uri;
}

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1200;

std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line;
    return joined;
}

int WidestLine(const std::vector<std::string>& lines) {
    int widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, MessageLayout::ForEachSegment(line, [](int, const std::string&) {}));
    }
    return widest;
}

}  // namespace

TEST(X11MessageLayout, LongTextWrapsWithinTheScreen) {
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
        const MessageLayout layout(c.text, kScreenWidth, kScreenHeight);
        EXPECT_LE(layout.Width(), kScreenWidth * 3 / 4) << c.text.substr(0, 20);
        EXPECT_LE(layout.Height(), kScreenHeight - 60) << c.text.substr(0, 20);
        EXPECT_LE(WidestLine(layout.Lines()), layout.Width() - 2 * MessageLayout::kMargin);
        EXPECT_GT(layout.Lines().size(), 2u);
        const std::string shown = Joined(layout.Lines());
        if (c.cut) {
            EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
            EXPECT_EQ(shown.substr(0, 3), "caf") << "text that is not UTF-8 is laid out too";
        } else {
            std::string unspaced = c.text;
            std::string shownUnspaced = shown;
            for (std::string* text : {&unspaced, &shownUnspaced}) {
                text->erase(std::remove(text->begin(), text->end(), ' '), text->end());
            }
            EXPECT_EQ(shownUnspaced, unspaced) << "wrapping loses nothing but spaces";
        }
    }
}

TEST(X11MessageLayout, ShortLinesTabsAndLineFeedsStayAsTheyAre) {
    const MessageLayout layout("Morvane Controller\n\nVersion\t1.0.0\r\nhttps://example.org",
                               kScreenWidth, kScreenHeight);
    EXPECT_EQ(layout.Lines(),
              (std::vector<std::string>{"Morvane Controller", "", "Version\t1.0.0", "https://example.org"}));
    EXPECT_EQ(layout.Height(), 20 + 4 * 20 + 20 + 28 + 20);
    EXPECT_EQ(layout.Width(), WidestLine(layout.Lines()) + 2 * MessageLayout::kMargin);
    const MessageLayout small("Hello", 400, 300);
    EXPECT_LE(small.Width(), 300);
    EXPECT_EQ(small.Lines(), std::vector<std::string>{"Hello"});
}
