#pragma once

// What the plugin needs from its editor. The graphics object implements it; the plugin
// never sees the window system.
class IEditorLink {
public:
    virtual ~IEditorLink() = default;

    // Host's user-interface thread, without the plugin lock: opens the window inside the
    // host's parent window at the stored scale, then the window is served (on X11 from here
    // on by the editor's own thread, or on the host's main thread where the plugin format
    // lends it); false on failure.
    virtual bool OpenWindow(void* parent) = 0;
    // Host's user-interface thread, without the plugin lock: the window and its thread end.
    virtual void CloseWindow() = 0;
    // Construction thread, inside AttachEditor: the drawing surface is prepared, the scaling
    // layer's controls join the editor and every control applies the current scale.
    virtual void PrepareForPlugin() = 0;
    // Editor thread (and the construction thread): controls bound to the parameter take the
    // position.
    virtual void TakeValueFromPlugin(int paramIndex, double normalized) = 0;
    // Editor thread (and the construction thread): the value texts of the parameter show
    // `value` (natural units). The editor draws only values it holds itself.
    virtual void ShowValue(int paramIndex, double value) = 0;
    // Editor thread, or the host's user-interface thread while the window opens: the
    // editor's drawing surface is rebuilt for a new size.
    virtual void RebuildSurface(int width, int height) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};
