#pragma once

#include "graphics/DoubleClickDetector.h"
#include "platform/posix/PosixWindowServices.h"
#include "platform/x11/EditorThread.h"
#include "platform/x11/EntryFieldX11.h"
#include "platform/x11/MainThreadServer.h"
#include "platform/x11/ModalEvents.h"
#include "platform/x11/ShmPresenter.h"

#include <X11/Xlib.h>

#include <atomic>
#include <vector>

// X.h names a constant CursorShape; here it is the seam's type.
#undef CursorShape

namespace platform::x11 {

// The editor's X11 window: a child of the host's window (effEditOpen's XID) on a connection of
// the editor's own, served (from StartServing on) by an EditorThread, or on the host's main
// thread when the plugin format lends it (MainThreadServer), which reports events and ticks the
// redraw timer. The back buffer and its text are the Linux ones
// (PosixWindowServices) and go to the window through shared memory, only the invalid area. Keys the
// editor does not take go on to the host's top-level window. Menus, the value entry, message
// boxes and file dialogs are the editor's own, since X11 has none.
class X11WindowServices final : public PosixWindowServices, private ModalEvents {
public:
    explicit X11WindowServices(WindowEvents& events);
    ~X11WindowServices() override;
    X11WindowServices(const X11WindowServices&) = delete;
    X11WindowServices& operator=(const X11WindowServices&) = delete;

    bool OpenWindow(void* parent, const IBounds& placement, int timerPeriodMs) override;
    bool StartServing() override;
    void StopServing() override { server_->Stop(); }
    void ServeOnHostMainThread(HostMainThread* host) override;
    void HostReported(HostReport report) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return window_ != None; }
    IBounds WindowPlacement() const override { return placement_; }
    void ResizeWindowBy(int dw, int dh) override;
    bool SetTopLevelTopmost(bool topmost) override;
    bool IsTopLevelTopmost() override;

    void Invalidate(const IBounds& area) override;
    void Validate(const IBounds& area) override;
    void UpdateNow() override;

    PixelBuffer MakeBackBuffer(int width, int height) override;

    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool HasMouseCapture() const override { return captured_; }
    void TrackMouseLeave() override { trackingLeave_ = true; }
    void SetCursorShape(CursorShape shape) override;

    int ShowPopupMenu(const std::vector<NativeMenuItem>& items, int x, int y) override;
    bool ChooseFile(FileAction action, std::string& path, std::string& folder,
                    const std::string& extensions, const std::string& title) override;
    int ShowMessage(const std::string& text, const std::string& caption, int type) override;

    bool OpenEntryField(const EntryField& field) override;
    std::string EntryFieldText() override { return entryField_.Text(); }
    void CloseEntryField() override { entryField_.Close(); }

    // Any thread: the editor's X server went away while the editor was open. The editor
    // closed itself, and the host goes on; an application can save and end.
    bool DisplayLost() const { return displayLost_; }

private:
    // ---- ModalEvents ----
    bool NextEvent(XEvent& event, int otherFd) override;
    void ServeElsewhere(XEvent& event) override;

    bool MakeWindow(Window parent, const IBounds& placement);
    void DestroyWindow();
    void Serve(bool timerDue);
    void Dispatch(XEvent& event);
    void Pressed(const XButtonEvent& button);
    void Released(const XButtonEvent& button);
    void KeyDown(XKeyEvent& key);
    void PassToTopLevel(XKeyEvent key);
    void WindowGone();
    void ConnectionLost();
    void Hidden();
    void LoseCapture();
    void DropEntryField();
    bool Hides(const XEvent& event) const;
    void WatchAncestors();
    void LeaveModal();
    Window TopLevel();

    Display* display_ = nullptr;
    Window window_ = None;
    Window parent_ = None;
    Window topLevel_ = None;
    std::vector<Window> ancestors_;  // from the parent up to the root's child
    IBounds placement_;
    PixelBuffer buffer_;
    IBounds invalid_;
    Cursor arrow_ = None;
    Cursor diagonal_ = None;
    bool captured_ = false;
    bool trackingLeave_ = false;
    int modalDepth_ = 0;
    int timerPeriodMs_ = 8;
    bool windowGone_ = false;  // while a modal loop runs
    bool hiding_ = false;      // while a modal loop runs
    std::atomic<bool> displayLost_{false};
    DoubleClickDetector doubleClick_;
    EntryFieldX11 entryField_;
    ShmPresenter presenter_;
    EditorThread thread_;
    MainThreadServer mainThread_;
    EditorServer* server_ = &thread_;
};

}  // namespace platform::x11
