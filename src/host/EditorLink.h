#pragma once

// What the plugin needs from its editor. The graphics object implements it; the plugin
// never sees the window system.
class IEditorLink {
public:
    virtual ~IEditorLink() = default;

    // Editor thread. Opens the window inside the host's parent window; false on failure.
    virtual bool OpenWindow(void* parent) = 0;
    virtual void CloseWindow() = 0;
    // Construction thread, inside AttachEditor: the drawing surface is prepared, the scaling
    // layer's controls join the editor and every control applies the current scale.
    virtual void PrepareForPlugin() = 0;
    // Editor thread, right after the window opened: the scaling component applies its scale.
    virtual void ApplyStoredScale() = 0;
    // Any thread with the plugin lock held: controls bound to the parameter take the value.
    virtual void TakeValueFromPlugin(int paramIndex, double normalized) = 0;
    // The editor's drawing surface is rebuilt for a new size.
    virtual void RebuildSurface(int width, int height) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};
