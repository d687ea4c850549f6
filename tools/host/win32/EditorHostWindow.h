#pragma once

#include "vst2/VstInterface.h"

#include <windows.h>

#include <string>

// The host's top-level window for a module's editor, made the way a DAW makes its plugin
// window: the editor opens as a child of it (effEditOpen with the window's handle), or of a
// container child inside it, the window takes the client size the module asks for
// (audioMasterSizeWindow), and it reports the keys that reach it, which the editor forwards
// when it does not use them. Host thread only.
class EditorHostWindow {
public:
    static constexpr const char* kClassName = "MorvaneHostWindow";

    struct Layout {
        bool nested = false;              // the editor's parent is a container child window
        bool ignoresSizeRequests = false; // as hosts that leave resizing to the plugin do
    };

    EditorHostWindow(vst::AEffect& effect, Layout layout);
    ~EditorHostWindow();
    EditorHostWindow(const EditorHostWindow&) = delete;
    EditorHostWindow& operator=(const EditorHostWindow&) = delete;

    // Makes the window at the editor's size and opens the editor in it. `answer` is what
    // effEditOpen answered; false when the window or the editor did not open.
    bool Open(vst::VstIntPtr& answer);
    // Closes the editor (effEditClose), then the window.
    void Close();
    // Destroys the window without calling the effect, which is already gone.
    void Abandon();
    bool IsOpen() const { return frame_ != nullptr; }

    HWND Frame() const { return frame_; }
    // The editor's own window: the child the module made in the frame, or null.
    HWND Editor() const;
    SIZE ClientSize() const;
    // The container's size, or 0 x 0 when the editor sits in the frame itself.
    SIZE ContainerSize() const;

    // The module asked for a new editor size. A DAW applies it after the module's own
    // resizing of its windows has run, so the frame ends at exactly this client size.
    void RequestClientSize(int width, int height);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void ResizeClient(int width, int height);

    vst::AEffect& effect_;
    Layout layout_;
    HWND frame_ = nullptr;
    HWND container_ = nullptr;
    bool editorOpen_ = false;
};
