#pragma once

#include "platform/x11/ModalEvents.h"
#include "platform/x11/OffscreenCanvas.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace platform::x11 {

// A message box of the editor's own (X11 has none): a small dialog window, transient for the
// host's top-level window, with the caption as its title, the text (line feeds and tab
// stops as Windows shows them) and an OK button. Enter, Escape, Space, the button and the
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
    void Layout(const std::string& text);
    void Draw();
    void MarkAsDialog(const std::string& caption, Window owner, bool above);
    IBounds ButtonBounds() const;

    Display* display_;
    ModalEvents& events_;
    Window window_ = None;
    OffscreenCanvas canvas_;
    std::vector<std::string> lines_;
    int width_ = 0;
    int height_ = 0;
    bool buttonDown_ = false;
};

}  // namespace platform::x11
