#pragma once

#include "graphics/IControl.h"

// The break between two groups of parameters: a short black line in the left part of a
// placeholder's row, under the names. It has no interaction of its own.
class LineBreakControl : public IControl {
public:
    LineBreakControl(IEditorDelegate& plugin, const IBounds& row, int paramIndex);

    bool Paint(IGraphics& graphics) override;
    void ApplyScale(double scale) override;

    const IBounds& LineBounds() const { return scaledLineBounds_; }

private:
    double scale_ = 1.0;
    IBounds scaledLineBounds_;
    IBounds designLineBounds_;
};
