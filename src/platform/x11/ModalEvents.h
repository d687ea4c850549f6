#pragma once

// Xlib's event union, declared so that this seam does not pull in Xlib's macros.
typedef union _XEvent XEvent;

namespace platform::x11 {

// Where a modal window of the editor (menu, message, dialog wait) gets its events from:
// the editor's connection, waited on without the editor's lock so that the host's audio
// keeps running while the user looks at a menu.
class ModalEvents {
public:
    virtual ~ModalEvents() = default;
    // The next event of the connection; false when the editor is closing and the modal
    // window must give up. `otherFd` (when >= 0) ends the wait too, with `event.type` 0.
    virtual bool NextEvent(XEvent& event, int otherFd = -1) = 0;
    // An event that belongs to the editor window (for example a repaint) is served there.
    virtual void ServeElsewhere(XEvent& event) = 0;
};

}  // namespace platform::x11
