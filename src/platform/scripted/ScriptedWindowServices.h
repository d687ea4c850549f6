#pragma once

#include "platform/posix/PosixWindowServices.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A window that exists only in memory and is worked by a script instead of a user: tests
// and the project's host move the pointer, press buttons, turn the wheel, type into the
// value entry, and say in advance which menu item to choose and which file to answer a
// dialog with. What the editor asked for (menus, dialogs, message boxes, cursor shapes,
// window sizes) is recorded. Text and pixels are real: cairo draws them into the back
// buffer, which can be saved as a PNG.
class ScriptedWindowServices : public PosixWindowServices {
public:
    struct ShownMenu {
        std::vector<NativeMenuItem> items;
        int x;
        int y;
    };
    struct FileRequest {
        FileAction action;
        std::string extensions;
        std::string folder;
        std::string path;  // the name proposed
        std::string title;
    };
    struct Message {
        std::string text;
        std::string caption;
        int type;
    };

    explicit ScriptedWindowServices(WindowEvents& events) : PosixWindowServices(events) {}

    // ---- What the script does ----
    void Press(int x, int y, IMouseKeys keys = Left());
    void Release(int x, int y, IMouseKeys keys = Left());
    // Moves the pointer; with a button in `keys` this is a drag.
    void Move(int x, int y, IMouseKeys keys = {});
    void Click(int x, int y, IMouseKeys keys = Left());
    // Press, release, double click, release: what the system reports for a double click.
    void DoubleClick(int x, int y);
    // Press at the start, moves in `steps` equal steps, release at the end.
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 4);
    void Wheel(int x, int y, int delta, IMouseKeys keys = {});
    void LeaveWindow();
    // Another window takes the mouse capture while a button is held.
    void LoseCapture();
    // A key press; true when the editor took it (otherwise it went on to the host).
    bool Key(int virtualKey, int x = 0, int y = 0);
    void Tick(int count = 1);
    // Types into the open value entry, character by character, through the editor's filter.
    void Type(const std::string& text);
    void PressEnter();
    void PressEscape();

    // The next menu shown picks the first item with this text (as shown, with any number);
    // "Submenu > Item" picks the item inside that submenu.
    void ChooseMenuItem(const std::string& text);
    void DismissNextMenu();
    // The next file dialog answers with this path (empty: cancelled).
    void AnswerFileDialog(const std::string& path);
    void SetTopmostWorks(bool works) { topmostWorks_ = works; }

    // ---- What the editor did ----
    const std::vector<ShownMenu>& ShownMenus() const { return shownMenus_; }
    const std::vector<FileRequest>& FileRequests() const { return fileRequests_; }
    const std::vector<Message>& Messages() const { return messages_; }
    const std::vector<int>& ForwardedKeys() const { return forwardedKeys_; }
    CursorShape Cursor() const { return cursor_; }
    bool IsTopmost() const { return topmost_; }
    bool IsEntryOpen() const { return entry_.has_value(); }
    const std::optional<EntryField>& Entry() const { return entry_; }
    const std::string& EntryText() const { return entryText_; }
    int PaintCount() const { return paintCount_; }
    const IBounds& LastPaintedArea() const { return lastPainted_; }
    // Saves the back buffer as a PNG file; false when it could not be written.
    bool SaveBackBufferPng(const std::string& path) const;

    static IMouseKeys Left() {
        IMouseKeys keys;
        keys.left = true;
        return keys;
    }

    // ---- WindowServices ----
    bool OpenWindow(void* parent, const IBounds& placement, int timerPeriodMs) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return open_; }
    IBounds WindowPlacement() const override { return placement_; }
    void ResizeWindowBy(int dw, int dh) override;
    bool SetTopLevelTopmost(bool topmost) override;
    bool IsTopLevelTopmost() override { return topmost_; }
    void Invalidate(const IBounds& area) override;
    void Validate(const IBounds& area) override;
    void UpdateNow() override;
    void CaptureMouse() override { captured_ = true; }
    void ReleaseMouse() override { captured_ = false; }
    bool HasMouseCapture() const override { return captured_; }
    void TrackMouseLeave() override {}
    void SetCursorShape(CursorShape shape) override { cursor_ = shape; }
    int ShowPopupMenu(const std::vector<NativeMenuItem>& items, int x, int y) override;
    bool ChooseFile(FileAction action, std::string& path, std::string& folder,
                    const std::string& extensions, const std::string& title) override;
    int ShowMessage(const std::string& text, const std::string& caption, int type) override;
    bool OpenEntryField(const EntryField& field) override;
    std::string EntryFieldText() override { return entryText_; }
    void CloseEntryField() override;

    int TimerPeriod() const { return timerPeriod_; }

private:
    bool open_ = false;
    bool captured_ = false;
    bool topmost_ = false;
    bool topmostWorks_ = true;
    IBounds placement_;
    int timerPeriod_ = 0;
    IBounds invalid_;
    IBounds lastPainted_;
    int paintCount_ = 0;
    CursorShape cursor_ = CursorShape::kArrow;
    std::deque<std::optional<std::string>> menuChoices_;
    std::deque<std::string> fileAnswers_;
    std::vector<ShownMenu> shownMenus_;
    std::vector<FileRequest> fileRequests_;
    std::vector<Message> messages_;
    std::vector<int> forwardedKeys_;
    std::optional<EntryField> entry_;
    std::string entryText_;
    bool entryTextSelected_ = false;
};

}  // namespace platform
