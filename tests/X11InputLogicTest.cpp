// The parts of the X11 editor window that decide by themselves, without a display: keys and
// the file dialog's command.
#include "platform/x11/FileChooser.h"
#include "platform/x11/KeyTranslation.h"
#include "platform/x11/PortalFileChooser.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::x11;

// Each keysym must give the virtual-key code the editor's controls expect. Keypad arrows share the
// plain arrows' codes, and a letter gives its upper-case character whatever its case. A key with
// no mapping, such as a modifier or an accented letter, gives 0.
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
    // The keysym is printed in hex on failure so the failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyOf(c.keysym), c.virtualKey) << std::hex << c.keysym;
}

// Only the argument vectors are built here, so their order is part of the contract. zenity gets
// its save-only flags only on a save, and joins several extensions into one space-separated
// filter. kdialog takes the parent window id right after --attach.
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
    // An extension is added only when the chosen file name has no dot of its own; a dot in a
    // folder, as in /a.b/state, does not count.
    const struct {
        const char* chosen;
        const char* saved;
    } saves[] = {{"/a/state", "/a/state.fxp"},
                 {"/a/state.fxp", "/a/state.fxp"},
                 {"/a/my.state", "/a/my.state"},
                 {"/a.b/state", "/a.b/state.fxp"}};
    for (const auto& s : saves) EXPECT_EQ(FileChooser::WithDefaultExtension(s.chosen, "fxp"), s.saved);
    // The folder keeps its trailing slash.
    EXPECT_EQ(FileChooser::FolderOf("/a/b/state.fxp"), "/a/b/");
}

// Only local file URIs give a path: the host is empty or localhost, and percent escapes decode
// byte for byte. Malformed or cut-off escapes stay literal, and any other host, scheme or bare
// path gives an empty string.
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
