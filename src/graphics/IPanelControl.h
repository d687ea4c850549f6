#pragma once

#include "graphics/IControl.h"

// A plain filled rectangle: the editor's background.
class IPanelControl : public IControl {
public:
    IPanelControl(IEditorDelegate* plugin, const IBounds& bounds, const IRgba& colour);

    bool Paint(IGraphics& graphics) override;

private:
    IRgba colour_;
};
