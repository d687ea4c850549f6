#pragma once

#include "graphics/IControl.h"

#include <string>

// A text button that lights up under the pointer and, when pressed, runs its MenuAction.
class IBasicPopupMenu : public IControl {
public:
    explicit IBasicPopupMenu(IEditorDelegate& plugin);

    void MousePressed(int x, int y, const IMouseKeys& keys) override;
    void MouseEntered(int x, int y, const IMouseKeys& keys) override;
    void MouseLeft() override;
    bool Paint(IGraphics& graphics) override;
    void ApplyScale(double scale) override;
    // Runs to its end, popup and chosen command included, before the press returns.
    virtual void MenuAction(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {}

    const IBounds& LabelSize() const { return labelSize_; }
    const ITextStyle& NormalStyle() const { return normalStyle_; }

private:
    double scale_ = 1.0;
    bool isHovered_ = false;
    int labelOffsetX_ = 3;
    int labelOffsetY_ = 0;
    std::string labelText_ = "Main Menu";
    IBounds labelSize_;
    ITextStyle normalStyle_;
    ITextStyle hoverStyle_;
    ITextStyle baseHoverStyle_;
    ITextStyle baseNormalStyle_;
};
