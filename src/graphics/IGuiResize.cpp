#include "graphics/IGuiResize.h"

#include "graphics/IEditorDelegate.h"
#include "graphics/IGraphics.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHandleSize = 16;
constexpr double kUnlimited = 999999999999.0;
constexpr double kSameScale = 1e-10;
// A window side beyond this is never made: the stored scale or layout is not applied.
constexpr int kLargestWindowSide = 16384;
constexpr const char* kSection = "gui";
constexpr const char* kKey = "guiscale";
const IRgba kHandleColour{255, 50, 50, 50};

bool IsUsableSide(double side) { return side >= 1.0 && side <= kLargestWindowSide; }

}  // namespace

IGuiResize::IGuiResize(IEditorDelegate& plugin, IGraphics& graphics, std::string settingsPath)
    : IControl(&plugin, IBounds{graphics.Width() - kHandleSize, graphics.Height() - kHandleSize,
                                graphics.Width(), graphics.Height()}),
      graphics_(graphics),
      settings_(std::move(settingsPath)),
      designWidth_(graphics.Width()),
      designHeight_(graphics.Height()),
      windowWidth_(graphics.Width()),
      windowHeight_(graphics.Height()) {
    views_.push_back(View{designWidth_, designHeight_, 0.0, kUnlimited, 0.0, kUnlimited});
    if (ReadGuiScale() < 0.0) {
        WriteGuiScale(1.0);
        scale_ = 1.0;
    } else {
        scale_ = ReadGuiScale();
    }
    graphics.SetMouseOverTracking(true);
}

std::string IGuiResize::SettingsPathFor(const std::string& makerName,
                                        const std::string& pluginName) {
    std::string path = platform::LocalAppDataFolder();
    if (path.empty()) return {};
    platform::CreateFoldersForUser(path);  // a first login may not have made it yet
    path += "/" + makerName;
    platform::CreateFolder(path);
    path += "/" + pluginName;
    platform::CreateFolder(path);
    return path + "/GuiScale.ini";
}

double IGuiResize::ReadGuiScale() { return settings_.Get(kSection, kKey, -1.0); }

void IGuiResize::WriteGuiScale(double scale) { settings_.Set(kSection, kKey, scale); }

void IGuiResize::SetScaleRange(double minimum, double maximum) {
    minScale_ = minimum;
    maxScale_ = maximum;
    scale_ = std::clamp(scale_, minScale_, maxScale_);
}

void IGuiResize::AttachToEditor() {
    layout_.clear();
    for (const auto& control : graphics_.Controls()) {
        layout_.push_back({control->DesignBounds(), control->DesignMouseBounds()});
    }
    for (const auto& control : graphics_.Controls()) {
        control->ApplyScale(scale_);
        control->MarkDirty(false);
    }
}

// ---- Applying a scale ----

void IGuiResize::ApplyNewScale(double scale) {
    const double shown = scale * hostScale_;
    if (!IsUsableSide(shown * designWidth_) || !IsUsableSide(shown * designHeight_)) return;
    if (std::fabs(ReadGuiScale() - scale) >= kSameScale) WriteGuiScale(scale);
    scale_ = scale;
    WriteLayoutValues();
    windowWidth_ = TruncateToInt(shown * designWidth_);
    windowHeight_ = TruncateToInt(shown * designHeight_);
    RescaleControls(shown, windowWidth_, windowHeight_);
    graphics_.SetEditorSize(windowWidth_, windowHeight_);
    for (const auto& control : graphics_.Controls()) {
        control->ApplyScale(shown);
        control->MarkDirty(false);
    }
    for (const auto& control : graphics_.Controls()) control->MarkDirty(false);
}

void IGuiResize::ApplyStoredScale() {
    if (!firstOpenDone_) {
        firstOpenDone_ = true;
        TakeOverLayoutValues();
    }
    const double stored = ReadGuiScale();
    if (IsUsableOpenScale(stored)) scale_ = stored;
    if (!IsUsableOpenScale(scale_)) scale_ = 1.0;
    const double shown = scale_ * hostScale_;
    const int width = TruncateToInt(shown * designWidth_);
    const int height = TruncateToInt(shown * designHeight_);
    RescaleControls(shown, width, height);
    if (width == windowWidth_ && height == windowHeight_) return;
    windowWidth_ = width;
    windowHeight_ = height;
    graphics_.SetEditorSize(width, height);
    for (const auto& control : graphics_.Controls()) {
        control->ApplyScale(shown);
        control->MarkDirty(false);
    }
}

void IGuiResize::OpeningSize(int& width, int& height) {
    double scale = ReadGuiScale();
    if (!IsUsableOpenScale(scale)) scale = IsUsableOpenScale(scale_) ? scale_ : 1.0;
    width = TruncateToInt(scale * hostScale_ * designWidth_);
    height = TruncateToInt(scale * hostScale_ * designHeight_);
}

// The file is read without the scale range (a stored 3 opens at 3), but a scale that is
// missing, zero, negative or would make a window no system can show keeps the scale the
// editor has.
bool IGuiResize::IsUsableOpenScale(double scale) const {
    return std::isfinite(scale) && scale > 0.0 && IsUsableSide(scale * hostScale_ * designWidth_) &&
           IsUsableSide(scale * hostScale_ * designHeight_);
}

void IGuiResize::WriteLayoutValues() {
    const View& view = views_[std::size_t(viewIndex_)];
    const double values[GuiLayoutValues::kCount] = {
        double(viewIndex_), designWidth_,  designHeight_, view.minWidth,
        view.maxWidth,      view.minHeight, view.maxHeight};
    GuiLayoutValues layout;
    for (int k = 0; k < GuiLayoutValues::kCount; ++k) {
        layout.values[std::size_t(k)] = GuiLayoutValues::Clamp(values[k]);
    }
    Plugin()->SetEditorLayoutValues(layout);
}

// Values of -1 are not set. A design size no window could take, at the largest scale the
// editor may get, is not taken over either.
void IGuiResize::TakeOverLayoutValues() {
    const GuiLayoutValues layout = Plugin()->EditorLayoutValues();
    const auto isSet = [&](int k) { return layout.values[std::size_t(k)] > -0.5; };
    const auto value = [&](int k) { return layout.values[std::size_t(k)]; };
    if (isSet(0)) viewIndex_ = std::min(TruncateToInt(value(0)), int(views_.size()) - 1);
    View& view = views_[std::size_t(viewIndex_)];
    // The design size is scaled up to the largest scale: the window must still fit then.
    const double largestScale = std::max(maxScale_, scale_);
    const auto fits = [&](double side) {
        return IsUsableSide(side) && IsUsableSide(side * largestScale);
    };
    if (isSet(1) && fits(value(1))) designWidth_ = view.designWidth = value(1);
    if (isSet(2) && fits(value(2))) designHeight_ = view.designHeight = value(2);
    if (isSet(3)) view.minWidth = value(3);
    if (isSet(4)) view.maxWidth = value(4);
    if (isSet(5)) view.minHeight = value(5);
    if (isSet(6)) view.maxHeight = value(6);
}

// ---- Rescaling the controls ----

void IGuiResize::RescaleControls(double scale, int width, int height) {
    const auto& controls = graphics_.Controls();
    if (controls.empty() || layout_.size() != controls.size()) return;
    RecordedBounds& handle = layout_.back();
    const int handleLeft = TruncateToInt(width / scale - kHandleSize);
    const int handleTop = TruncateToInt(height / scale - kHandleSize);
    handle.design = {handleLeft, handleTop, handleLeft + handle.design.Width(),
                     handleTop + handle.design.Height()};
    handle.designMouse = handle.design;

    const IBounds page{0, 0, TruncateToInt(designWidth_), TruncateToInt(designHeight_)};
    controls.front()->Place(page, page, scale);
    for (std::size_t i = 1; i < controls.size(); ++i) {
        IControl& control = *controls[i];
        if (control.IsHidden()) continue;
        control.Place(layout_[i].design, layout_[i].designMouse, scale);
        control.Hide(false);
        control.MarkDirty(false);
    }
    MakeHandleSquare(width, height);
}

// The handle becomes a square of its shorter side, at least kHandleSize, in the window's
// corner: its design rectangle, scaled, can end a pixel or two short of the window when the
// window's sides are no whole numbers of design pixels.
void IGuiResize::MakeHandleSquare(int windowWidth, int windowHeight) {
    const int side = std::max(std::min(bounds_.Width(), bounds_.Height()), kHandleSize);
    const IBounds square{windowWidth - side, windowHeight - side, windowWidth, windowHeight};
    SetWindowBounds(square, square);
}

// ---- The corner handle ----

void IGuiResize::MouseEntered(int, int, const IMouseKeys&) {
    graphics_.SetCursorShape(platform::CursorShape::kResizeDiagonal);
}

void IGuiResize::MouseLeft() { graphics_.SetCursorShape(platform::CursorShape::kArrow); }

void IGuiResize::MousePressed(int, int, const IMouseKeys&) {
    graphics_.SetCursorShape(platform::CursorShape::kResizeDiagonal);
}

void IGuiResize::MouseReleased(int, int, const IMouseKeys&) {
    graphics_.SetCursorShape(platform::CursorShape::kArrow);
}

// The window follows the pointer diagonally: its position, not its movement, sets the scale.
void IGuiResize::MouseDragged(int x, int y, int, int, const IMouseKeys&) {
    graphics_.SetCursorShape(platform::CursorShape::kResizeDiagonal);
    if (!draggingScales_) return;
    const double scale = (double(x) + y) / (designWidth_ + designHeight_) / hostScale_;
    ApplyNewScale(std::clamp(scale, minScale_, maxScale_));
}

void IGuiResize::MouseDoubleClicked(int, int, const IMouseKeys&) { ApplyNewScale(1.0); }

// A right triangle below the diagonal, clear at the diagonal and dark towards the corner.
bool IGuiResize::Paint(IGraphics& graphics) {
    const int left = bounds_.left;
    const int right = bounds_.right;
    const int bottom = bounds_.bottom;
    const int side = right - left;
    for (int i = 0; i < side; ++i) {
        const double distance = double(side - i) / side;
        graphics.RenderLine(kHandleColour, left + i, bottom, right, bottom - side + i,
                            1.0 - distance * distance * distance, true);
    }
    return true;
}
