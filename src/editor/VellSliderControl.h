#pragma once

#include "graphics/IControl.h"

#include <string>

class IParameter;

// One row of the editor for one parameter: its name, a track with a handle at the value,
// and the value text. Pressing or dragging on the track sets the value, the wheel steps it,
// a double click resets it, and a press on the value text asks for a typed or listed value.
class VellSliderControl : public IControl {
public:
    // `nameWidth` and `valueWidth` are the widths of the name and value columns.
    VellSliderControl(IEditorDelegate& plugin, const IBounds& row, int paramIndex,
                      const ITextStyle& style, int nameWidth, int valueWidth);

    void MousePressed(int x, int y, const IMouseKeys& keys) override;
    void MouseReleased(int x, int y, const IMouseKeys& keys) override;
    void MouseDragged(int x, int y, int dx, int dy, const IMouseKeys& keys) override;
    void MouseDoubleClicked(int x, int y, const IMouseKeys& keys) override;
    void WheelTurned(int x, int y, const IMouseKeys& keys, int notches) override;
    void MouseEntered(int x, int y, const IMouseKeys& keys) override;
    void MouseLeft() override;
    bool Paint(IGraphics& graphics) override;
    void ApplyScale(double scale) override;

    bool IsHovered() const { return isHovered_; }
    const IBounds& TrackBounds() const { return trackBounds_.scaled; }
    const IBounds& ValueBounds() const { return valueBounds_.scaled; }
    const IBounds& NameBounds() const { return nameBounds_.scaled; }
    const IBounds& EntryBounds() const { return entryBounds_.scaled; }

private:
    struct ScaledBounds {
        IBounds design;
        IBounds scaled;
    };

    // The handle is 10 pixels wide per whole step of the scale, and never under 5.
    int HandleWidth() const;
    IBounds HandleBox() const;
    void PositionFromPointer(int x, bool dragging);
    const IParameter& BoundParameter() const;

    IRgba lineColour_{255, 0, 0, 0};
    int valueWidth_;
    int pressX_ = -1;
    int pressY_ = -1;
    ScaledBounds trackBounds_;
    ScaledBounds valueBounds_;
    ScaledBounds nameBounds_;
    ScaledBounds entryBounds_;
    std::string nameText_;
    std::string valueText_;
    ITextStyle baseStyle_;
    double scale_ = 1.0;
    bool isHovered_ = false;
    ITextStyle hoverStyle_;
};
