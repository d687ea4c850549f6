/*
 * Paints the control as one solid rectangle of its colour, at the control's opacity.
 */
#include "graphics/IPanelControl.h"

#include "graphics/IGraphics.h"

IPanelControl::IPanelControl(IEditorDelegate* plugin, const IBounds& bounds, const IRgba& colour)
    : IControl(plugin, bounds), colour_(colour) {}

bool IPanelControl::Paint(IGraphics& graphics) {
    graphics.FillBounds(colour_, bounds_, Opacity());
    return true;
}
