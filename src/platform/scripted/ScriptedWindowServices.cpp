/*
 * Turns script calls into WindowEvents calls in the order a window system would send them. The
 * WindowServices overrides keep window state in fields and record what the editor asked for. Menus
 * and file dialogs take their answers from queues filled in advance, front first, and an empty
 * queue answers as a cancel. Invalidated areas merge into one rectangle that UpdateNow, also run
 * by Tick, paints once through PaintClipped. Text in the value entry is edited here, with each
 * character passed through the editor's filter.
 */
#include "platform/scripted/ScriptedWindowServices.h"

#include <cairo.h>

namespace platform {

namespace {

// Type treats this character as deleting the last one.
constexpr unsigned kBackspace = 8;

// The bounding box of `area` less `cut`, as a window system reports a region's bounds.
IBounds Subtract(const IBounds& area, const IBounds& cut) {
    // A side is trimmed only when the cut spans the whole other dimension and reaches that edge.
    // Area 0,0–100,100 less 0,0–100,30 gives top 30, while a cut in the middle leaves the area
    // unchanged.
    const bool coversWidth = cut.left <= area.left && cut.right >= area.right;
    const bool coversHeight = cut.top <= area.top && cut.bottom >= area.bottom;
    if (coversWidth && coversHeight) return {};
    IBounds rest = area;
    if (coversWidth && cut.top <= area.top && cut.bottom > area.top) rest.top = cut.bottom;
    if (coversWidth && cut.bottom >= area.bottom && cut.top < area.bottom) rest.bottom = cut.top;
    if (coversHeight && cut.left <= area.left && cut.right > area.left) rest.left = cut.right;
    if (coversHeight && cut.right >= area.right && cut.left < area.right) rest.right = cut.left;
    return rest;
}

// "Submenu > Item" names an item inside a submenu; a plain text is looked for everywhere.
const NativeMenuItem* FindItem(const std::vector<NativeMenuItem>& items, const std::string& text) {
    // The text before " > " must name a submenu on this level, and the rest is looked up inside
    // it, so deeper paths also work. The 3 skips the separator.
    if (const std::size_t arrow = text.find(" > "); arrow != std::string::npos) {
        for (const NativeMenuItem& item : items) {
            if (item.hasSubmenu && item.text == text.substr(0, arrow)) {
                return FindItem(item.submenu, text.substr(arrow + 3));
            }
        }
        return nullptr;
    }
    // Items on this level are tried before any submenu, so a top-level item wins over a nested one
    // with the same text.
    for (const NativeMenuItem& item : items) {
        if (!item.separator && !item.hasSubmenu && item.text == text) return &item;
    }
    for (const NativeMenuItem& item : items) {
        if (!item.hasSubmenu) continue;
        if (const NativeMenuItem* found = FindItem(item.submenu, text)) return found;
    }
    return nullptr;
}

}  // namespace

// ---- Script ----

void ScriptedWindowServices::Press(int x, int y, IMouseKeys keys) {
    Events().ButtonPressed(x, y, keys);
}

void ScriptedWindowServices::Release(int x, int y, IMouseKeys keys) {
    // The release reports the buttons as up.
    keys.left = keys.right = false;
    Events().ButtonReleased(x, y, keys);
}

void ScriptedWindowServices::Move(int x, int y, IMouseKeys keys) {
    Events().PointerMoved(x, y, keys);
}

void ScriptedWindowServices::Click(int x, int y, IMouseKeys keys) {
    Press(x, y, keys);
    Release(x, y, keys);
}

void ScriptedWindowServices::DoubleClick(int x, int y) {
    Click(x, y);
    Events().DoubleClicked(x, y, Left());
    Release(x, y);
}

void ScriptedWindowServices::Drag(int fromX, int fromY, int toX, int toY, int steps) {
    Press(fromX, fromY);
    steps = steps < 1 ? 1 : steps;
    for (int i = 1; i <= steps; ++i) {
        // Integer steps end exactly on the target: 0 to 10 in 4 steps moves to 2, 5, 7 and 10.
        Move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, Left());
    }
    Release(toX, toY);
}

void ScriptedWindowServices::Wheel(int x, int y, int delta, IMouseKeys keys) {
    Events().WheelTurned(x, y, keys, delta);
}

void ScriptedWindowServices::LeaveWindow() { Events().PointerLeftWindow(); }

void ScriptedWindowServices::LoseCapture() {
    // The flag is cleared first, so HasMouseCapture is false while the editor handles the loss.
    captured_ = false;
    Events().MouseCaptureLost();
}

bool ScriptedWindowServices::Key(int virtualKey, int x, int y) {
    const bool taken = Events().KeyPressed(x, y, virtualKey);
    // Only keys the editor refused are recorded in ForwardedKeys.
    if (!taken) forwardedKeys_.push_back(virtualKey);
    return taken;
}

// As a window system would, the tick also paints an area invalidated outside the redraw
// cycle (after a popup menu, for example).
void ScriptedWindowServices::Tick(int count) {
    for (int i = 0; i < count; ++i) {
        Events().TimerTick();
        UpdateNow();
    }
}

// A fresh field has its whole text selected, so the first accepted character replaces it.
void ScriptedWindowServices::Type(const std::string& text) {
    for (char c : text) {
        // A rejected character is skipped before the selection flag is cleared, so the selection
        // survives it.
        if (!entry_ || !Events().EntryAcceptsCharacter(static_cast<unsigned char>(c))) continue;
        if (static_cast<unsigned char>(c) == kBackspace) {
            if (entryTextSelected_) entryText_.clear();
            if (!entryText_.empty()) entryText_.pop_back();
        } else {
            if (entryTextSelected_) entryText_.clear();
            // Characters past maxLength are dropped, but they still end the selection.
            if (int(entryText_.size()) < entry_->maxLength) entryText_.push_back(c);
        }
        entryTextSelected_ = false;
    }
}

void ScriptedWindowServices::PressEnter() {
    if (entry_) Events().EntryCommitRequested();
}

void ScriptedWindowServices::PressEscape() {
    if (entry_) Events().EntryCancelRequested();
}

void ScriptedWindowServices::ChooseMenuItem(const std::string& text) {
    menuChoices_.push_back(text);
}

// The empty entry makes the next menu return -1.
void ScriptedWindowServices::DismissNextMenu() { menuChoices_.push_back(std::nullopt); }

void ScriptedWindowServices::AnswerFileDialog(const std::string& path) {
    fileAnswers_.push_back(path);
}

bool ScriptedWindowServices::SaveBackBufferPng(const std::string& path) const {
    cairo_surface_t* surface = Surface();
    if (!surface) return false;
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// ---- WindowServices ----

bool ScriptedWindowServices::OpenWindow(void*, const IBounds& placement, int timerPeriodMs) {
    open_ = true;
    placement_ = placement;
    timerPeriod_ = timerPeriodMs;
    // A freshly opened window has nothing waiting to be painted.
    invalid_ = {};
    return true;
}

void ScriptedWindowServices::CloseWindow() {
    open_ = false;
    captured_ = false;
    invalid_ = {};
}

void ScriptedWindowServices::ResizeWindowBy(int dw, int dh) {
    placement_.right += dw;
    placement_.bottom += dh;
}

bool ScriptedWindowServices::SetTopLevelTopmost(bool topmost) {
    if (!topmostWorks_) return false;
    topmost_ = topmost;
    return true;
}

void ScriptedWindowServices::Invalidate(const IBounds& area) {
    // Areas invalidated while the window is closed are dropped.
    if (open_) invalid_ = invalid_.United(area);
}

void ScriptedWindowServices::Validate(const IBounds& area) {
    invalid_ = Subtract(invalid_, area);
}

void ScriptedWindowServices::UpdateNow() {
    if (!open_ || invalid_.IsEmpty()) return;
    const IBounds area = invalid_;
    // Cleared before painting, so areas invalidated during the paint wait for the next update.
    invalid_ = {};
    lastPainted_ = area;
    ++paintCount_;
    PaintClipped(area);
}

int ScriptedWindowServices::ShowPopupMenu(const std::vector<NativeMenuItem>& items, int x,
                                          int y) {
    // Each menu is recorded, even when no choice is queued.
    shownMenus_.push_back(ShownMenu{items, x, y});
    if (menuChoices_.empty()) return -1;
    const std::optional<std::string> choice = menuChoices_.front();
    menuChoices_.pop_front();
    if (!choice) return -1;
    const NativeMenuItem* item = FindItem(items, *choice);
    // A choice that matches no item is used up and answers -1, like a dismissal.
    return item ? item->identifier : -1;
}

bool ScriptedWindowServices::ChooseFile(FileAction action, std::string& path,
                                        std::string& folder, const std::string& extensions,
                                        const std::string& title) {
    // The request keeps the proposed path and folder before they are overwritten.
    fileRequests_.push_back(FileRequest{action, extensions, folder, path, title});
    path.clear();
    if (fileAnswers_.empty()) return false;
    path = fileAnswers_.front();
    fileAnswers_.pop_front();
    if (path.empty()) return false;
    const std::size_t slash = path.find_last_of('/');
    // The folder keeps everything up to and including the last slash: "/tmp/a.txt" gives "/tmp/".
    // A path with no slash gives an empty folder.
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return true;
}

int ScriptedWindowServices::ShowMessage(const std::string& text, const std::string& caption,
                                        int type) {
    messages_.push_back(Message{text, caption, type});
    // Each message box is recorded and answered with OK.
    return kMessageAnswerOk;
}

bool ScriptedWindowServices::OpenEntryField(const EntryField& field) {
    if (!open_) return false;
    entry_ = field;
    // A negative maxLength counts as 0, which empties the starting text. Otherwise the text is cut
    // to maxLength.
    entryText_ = field.text.substr(0, std::size_t(field.maxLength < 0 ? 0 : field.maxLength));
    entryTextSelected_ = true;
    Events().EntryFocused();
    return true;
}

void ScriptedWindowServices::CloseEntryField() {
    // EntryFieldText returns this text, so it must be read before the field is closed.
    entry_.reset();
    entryText_.clear();
    entryTextSelected_ = false;
}

}  // namespace platform
