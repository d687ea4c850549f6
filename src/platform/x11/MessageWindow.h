#pragma once

#include "graphics/MessageLayout.h"
#include "platform/x11/ModalEvents.h"
#include "platform/x11/OffscreenCanvas.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace platform::x11 {

// A message box of the editor's own (X11 has none): a small dialog window, transient for the
// host's top-level window, with the caption as its title, the text (laid out by
// MessageLayout, within the screen) and an OK button. Enter, Escape, Space, the button and the
// window manager's close all answer OK.
class MessageWindow {
public:
    MessageWindow(Display* display, ModalEvents& events);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Shows the message and waits; false when it could not be shown or the editor closed.
    bool Run(const std::string& text, const std::string& caption, Window owner, bool above);

private:
    void Draw();
    void MarkAsDialog(const std::string& caption, Window owner, bool above);

    Display* display_;
    ModalEvents& events_;
    Window window_ = None;
    OffscreenCanvas canvas_;
    std::optional<MessageLayout> layout_;
    bool buttonDown_ = false;
};

}  // namespace platform::x11
