/*
 * Runs the editor's side of the window. Controls sit in paint order, background first and scaling
 * layer last, and paint through cairo into a back buffer made by the platform services, which are
 * the only way to the operating system. Each timer tick runs the plugin's tick, then either serves
 * an open value entry or invalidates the union of dirty controls and has the platform update at
 * once; its paint requests arrive as PaintArea. Presses and wheel turns close an open entry field
 * instead of reaching the event router, which otherwise sends them to controls.
 */
#include "graphics/IGraphics.h"

#include "graphics/IEditorDelegate.h"
#include "graphics/IPanelControl.h"
#include "graphics/PopupMenuNumbering.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// Channels go from 0..255 to cairo's 0..1 and the opacity multiplies only the alpha; alpha 255 at
// opacity 0.25 gives 0.25.
void SetSource(cairo_t* cairo, const IRgba& colour, double opacity) {
    cairo_set_source_rgba(cairo, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                          colour.alpha / 255.0 * opacity);
}

// Unlike IBounds::Contains, an area whose right or bottom edge just touches a control's left or
// top edge still meets it, so a control adjoining the repainted area is painted too.
bool Meets(const IBounds& area, const IBounds& bounds) {
    return area.right >= bounds.left && area.left < bounds.right &&
           area.bottom >= bounds.top && area.top < bounds.bottom;
}

// A design-pixel area in window pixels: edges that start round down, edges that end round up.
IBounds WindowAreaOf(const IBounds& design, double scale) {
    // Adding just under one rounds an end edge up without growing one that is already whole: at
    // scale 1.5 a right edge of 11 gives 16.5 and then 17, while 10 gives exactly 15.
    constexpr double kAlmostOne = 0.9999999;
    return {TruncateToInt(design.left * scale), TruncateToInt(design.top * scale),
            TruncateToInt(design.right * scale + kAlmostOne),
            TruncateToInt(design.bottom * scale + kAlmostOne)};
}

}  // namespace

IGraphics::IGraphics(IEditorDelegate& plugin, int width, int height, int frameRate)
    : plugin_(plugin),
      services_(platform::MakeWindowServices(*this)),
      width_(width),
      height_(height),
      frameRate_(frameRate) {
    MakeBackBuffer();
}

IGraphics::~IGraphics() {
    CloseWindow();
    ReleaseCairo();
}

void IGraphics::UseWindowServices(std::unique_ptr<platform::WindowServices> services) {
    // The old window is closed and the cairo objects released before the services change, because
    // the surface points into the buffer the old services made.
    CloseWindow();
    ReleaseCairo();
    services_ = std::move(services);
    MakeBackBuffer();
}

void IGraphics::ReleaseCairo() {
    if (cairo_) cairo_destroy(cairo_);
    if (surface_) cairo_surface_destroy(surface_);
    cairo_ = nullptr;
    surface_ = nullptr;
}

// Each new buffer gets a cairo surface over it, filled black.
void IGraphics::MakeBackBuffer() {
    ReleaseCairo();
    backBuffer_ = services_->MakeBackBuffer(width_, height_);
    // Without pixels no surface or context exists, and every drawing method then returns early on
    // the null pointers.
    if (!backBuffer_.pixels) return;
    // The buffer's own stride is passed so cairo walks its rows as the platform laid them out;
    // RGB24 keeps each pixel in 32 bits with the top byte unused.
    surface_ = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(backBuffer_.pixels), CAIRO_FORMAT_RGB24,
        backBuffer_.width, backBuffer_.height, backBuffer_.stride);
    cairo_ = cairo_create(surface_);
    cairo_set_source_rgb(cairo_, 0.0, 0.0, 0.0);
    cairo_rectangle(cairo_, 0, 0, backBuffer_.width, backBuffer_.height);
    cairo_fill(cairo_);
    cairo_surface_flush(surface_);
}

// ---- Controls ----

void IGraphics::AttachBackground(const IRgba& colour) {
    auto background = std::make_unique<IPanelControl>(&plugin_, IBounds{0, 0, width_, height_},
                                                      colour);
    background->AttachTo(*this);
    // Inserting at the front paints the background under every other control, and shifts the index
    // of each control already attached by one.
    controls_.insert(controls_.begin(), std::move(background));
}

int IGraphics::AttachControl(std::unique_ptr<IControl> control) {
    control->AttachTo(*this);
    controls_.push_back(std::move(control));
    // The returned index stays valid only while nothing is inserted before it, as AttachBackground
    // does.
    return int(controls_.size()) - 1;
}

IControl* IGraphics::ControlAt(int index) const {
    if (index < 0 || index >= int(controls_.size())) return nullptr;
    return controls_[std::size_t(index)].get();
}

double IGraphics::Scale() const { return guiResize_ ? guiResize_->ShownScale() : 1.0; }

double IGraphics::ShownValue(int paramIndex) const {
    if (paramIndex < 0 || paramIndex >= int(shownValues_.size())) return 0.0;
    return shownValues_[std::size_t(paramIndex)];
}

void IGraphics::ShowValue(int paramIndex, double value) {
    if (paramIndex < 0) return;
    if (paramIndex >= int(shownValues_.size())) shownValues_.resize(std::size_t(paramIndex) + 1);
    shownValues_[std::size_t(paramIndex)] = value;
}

// ---- Drawing ----

// The measured box keeps the top and the anchor of `bounds`: left-aligned texts keep the
// left edge, right-aligned ones the right edge, centred ones the middle.
void IGraphics::MeasureText(const ITextStyle& style, const std::string& text, IBounds& bounds) {
    int width = 0;
    int height = 0;
    services_->MeasureText(style, text, width, height);
    bounds.bottom = bounds.top + height;
    if (style.alignment == kAlignLeft) {
        bounds.right = bounds.left + width;
    } else if (style.alignment == kAlignRight) {
        bounds.left = bounds.right - width;
    } else {
        // The sum is taken in 64 bits so two large edges cannot overflow; left 10, right 50 and
        // width 21 give middle 30, left 20 and right 41.
        const int middle = int((std::int64_t(bounds.left) + bounds.right) / 2);
        bounds.left = middle - width / 2;
        bounds.right = bounds.left + width;
    }
}

bool IGraphics::RenderText(const ITextStyle& style, const std::string& text,
                           const IBounds& bounds) {
    if (text.empty() || !surface_) return true;
    // The platform draws the text into the buffer outside cairo, so cairo's pending drawing is
    // flushed first and the surface is marked dirty afterwards to keep cairo's view of the pixels
    // current.
    cairo_surface_flush(surface_);
    services_->DrawText(style, text, bounds);
    cairo_surface_mark_dirty(surface_);
    return true;
}

void IGraphics::RenderLine(const IRgba& colour, double x1, double y1, double x2, double y2,
                           double opacity, bool antialiased) {
    if (!cairo_) return;
    // A crisp one-pixel line runs through the middle of its pixels, across its direction.
    const double across = antialiased ? 0.0 : 0.5;
    // Without antialiasing the endpoints move half a pixel across the line's direction so the
    // stroke fills whole pixels: a horizontal line shifts only in y, a vertical one only in x, a
    // diagonal one in both.
    const double shiftX = x1 == x2 || y1 != y2 ? across : 0.0;
    const double shiftY = y1 == y2 || x1 != x2 ? across : 0.0;
    cairo_save(cairo_);
    cairo_set_antialias(cairo_, antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    SetSource(cairo_, colour, opacity);
    cairo_set_line_width(cairo_, 1.0);
    cairo_move_to(cairo_, std::trunc(x1) + shiftX, std::trunc(y1) + shiftY);
    cairo_line_to(cairo_, std::trunc(x2) + shiftX, std::trunc(y2) + shiftY);
    cairo_stroke(cairo_);
    cairo_restore(cairo_);
}

void IGraphics::FillBounds(const IRgba& colour, const IBounds& bounds, double opacity) {
    if (!cairo_ || bounds.IsEmpty()) return;
    SetSource(cairo_, colour, opacity);
    cairo_rectangle(cairo_, bounds.left, bounds.top, bounds.Width(), bounds.Height());
    cairo_fill(cairo_);
}

// ---- Window ----

void IGraphics::SetEditorSize(int width, int height) {
    if (width == width_ && height == height_) return;
    // The window is resized by the difference: going from 400 by 300 to 500 by 300 grows it by 100
    // and 0.
    const int dw = width - width_;
    const int dh = height - height_;
    width_ = width;
    height_ = height;
    MakeBackBuffer();
    plugin_.ResizeEditorWindow(width, height);
    if (!services_->IsWindowOpen()) return;
    services_->ResizeWindowBy(dw, dh);
    services_->Invalidate({0, 0, width, height});
    services_->UpdateNow();
}

void IGraphics::SetCursorShape(platform::CursorShape shape) { services_->SetCursorShape(shape); }

bool IGraphics::OpenWindow(void* parent) {
    IBounds placement{0, 0, width_, height_};
    if (services_->IsWindowOpen()) {
        placement = services_->WindowPlacement();
        CloseWindow();
    }
    // Timer period in milliseconds, with the frame rate taken as at least 1: a rate of 30 gives
    // 33, a rate of 0 gives 1000.
    const int timerPeriod = int(1000.0 / std::max(frameRate_, 1));
    if (!services_->OpenWindow(parent, placement, timerPeriod)) return false;
    // Every control is marked dirty without pushing a value, so the first tick repaints them all
    // into the new window.
    for (auto& control : controls_) control->MarkDirty(false);
    if (guiResize_) guiResize_->ApplyStoredScale();
    if (services_->StartServing()) return true;
    CloseWindow();
    return false;
}

void IGraphics::CloseWindow() {
    services_->StopServing();
    router_.ReleaseCapture();
    entry_.Close(*services_);
    services_->CloseWindow();
}

void IGraphics::AdoptGuiResize(std::unique_ptr<IGuiResize> resize) {
    // The raw pointer stays valid after ownership moves into the control list in PrepareForPlugin.
    guiResize_ = resize.get();
    pendingGuiResize_ = std::move(resize);
}

// The scaling layer goes on top: a bottom-edge and a right-edge handle, both without
// thickness and hidden, then the corner handle.
void IGraphics::PrepareForPlugin() {
    // Nothing is added without an adopted scaling layer, nor on a second call, since the first one
    // moved it into the list.
    if (!pendingGuiResize_) return;
    // Both edge handles have zero thickness and lie on the window's bottom and right borders.
    const IBounds bottomEdge{0, height_, width_, height_};
    const IBounds rightEdge{width_, 0, width_, height_};
    for (const IBounds& edge : {bottomEdge, rightEdge}) {
        auto handle = std::make_unique<IGuiResizeEdge>(&plugin_, edge);
        handle->Hide(true);
        AttachControl(std::move(handle));
    }
    AttachControl(std::move(pendingGuiResize_));
    guiResize_->AttachToEditor();
}

void IGraphics::TakeValueFromPlugin(int paramIndex, double normalized) {
    for (auto& control : controls_) {
        if (control->ParamIndex() == paramIndex) control->TakeValueFromPlugin(normalized);
    }
}

void IGraphics::RebuildSurface(int width, int height) {
    width_ = width;
    height_ = height;
    if (backBuffer_.width != width || backBuffer_.height != height) MakeBackBuffer();
}

// ---- Asking the user ----

void IGraphics::PromptForValue(IControl* control, int paramIndex, const IBounds& bounds) {
    if (!control || !plugin_.IsValidParameter(paramIndex)) return;
    const IParameter& parameter = plugin_.Parameter(paramIndex);
    // Enumerated parameters, and booleans that have value texts, are picked from a menu; any other
    // parameter gets the typed entry field, seeded with the shown value.
    const bool listed = parameter.kind == kKindEnumerated ||
                        (parameter.kind == kKindBoolean && !parameter.valueTexts.empty());
    if (listed) {
        PromptWithList(*control, paramIndex, bounds);
    } else {
        entry_.Open(*services_, plugin_, *control, paramIndex, bounds, ShownValue(paramIndex));
    }
}

void IGraphics::PromptWithList(IControl& control, int paramIndex, const IBounds& bounds) {
    const IParameter& parameter = plugin_.Parameter(paramIndex);
    char current[kParameterTextSize];
    parameter.FormatValue(ShownValue(paramIndex), false, true, current);
    IMenuModel menu;
    const int count = int(parameter.valueTexts.size());
    // Item i shows the value text whose value is i, or an empty label; the item whose label equals
    // the formatted shown value is checked.
    for (int i = 0; i < count; ++i) {
        const auto text = std::find_if(parameter.valueTexts.begin(), parameter.valueTexts.end(),
                                       [i](const ValueText& entry) { return entry.value == i; });
        std::string label = text != parameter.valueTexts.end() ? text->text : "";
        const bool checked = label == current;
        menu.AddItem(std::move(label), checked ? kMenuItemChecked : 0);
    }
    const IMenuModel* chosen = ShowPopupMenu(menu, bounds);
    if (!chosen) return;
    // The chosen item's index is taken as the natural value and clamped to the range before it is
    // normalized; index 3 of a parameter from 0 to 2 becomes 2.
    const double position = std::clamp(double(chosen->chosenIndex), parameter.min, parameter.max);
    control.TakeValueFromUser(parameter.NormalizedOf(position));
}

IMenuModel* IGraphics::ShowPopupMenu(IMenuModel& menu, const IBounds& bounds) {
    router_.ReleaseCapture();
    menu.chosenIndex = -1;
    const int chosen = services_->ShowPopupMenu(popup_menu::Number(menu), bounds.left,
                                                bounds.bottom);
    IMenuModel* result = popup_menu::ResolveChoice(menu, chosen);
    // The whole window is invalidated afterwards so that whatever the menu covered is repainted.
    services_->Invalidate({0, 0, width_, height_});
    return result;
}

void IGraphics::ChooseFile(std::string& path, platform::FileAction action, std::string& folder,
                           const std::string& extensions, const std::string& title) {
    if (!services_->IsWindowOpen()) {
        path.clear();
        return;
    }
    if (!services_->ChooseFile(action, path, folder, extensions, title)) path.clear();
}

int IGraphics::ShowMessage(const std::string& text, const std::string& caption, int type) {
    return services_->ShowMessage(text, caption, type);
}

// ---- Window events ----

// While the entry field has just taken the focus, the editor leaves the pointer and the
// keyboard alone; a left or right press then drops the entry.
bool IGraphics::EntryJustFocused() const {
    return entry_.IsOpen() && entry_.CurrentState() == ValueEntry::State::kFocused;
}

// Input acts on the values the plugin has now: what waits in the mailbox is taken first, as a
// redraw tick would.
void IGraphics::ButtonPressed(int x, int y, const IMouseKeys& keys) {
    plugin_.DeliverPostedValuesToEditor();
    if (EntryJustFocused()) {
        if (keys.left || keys.right) entry_.CancelRequested();
        return;
    }
    // Once the field has settled, a press anywhere commits the typed value and goes no further.
    if (entry_.IsOpen()) {
        entry_.CommitRequested();
        return;
    }
    services_->CaptureMouse();
    router_.Press(x, y, keys);
}

void IGraphics::ButtonReleased(int x, int y, const IMouseKeys& keys) {
    services_->ReleaseMouse();
    if (EntryJustFocused()) return;
    router_.Release(x, y, keys);
}

void IGraphics::PointerMoved(int x, int y, const IMouseKeys& keys) {
    if (EntryJustFocused()) return;
    if (keys.left || keys.right) {
        // A drag reaches the router only while this window holds the mouse capture and no entry is
        // open.
        if (services_->HasMouseCapture() && !entry_.IsOpen()) router_.Drag(x, y, keys);
    } else if (router_.MouseOver(x, y, keys)) {
        services_->TrackMouseLeave();
    }
}

void IGraphics::DoubleClicked(int x, int y, const IMouseKeys& keys) {
    plugin_.DeliverPostedValuesToEditor();
    if (EntryJustFocused()) return;
    router_.DoubleClick(x, y, keys);
}

void IGraphics::WheelTurned(int x, int y, const IMouseKeys& keys, int delta) {
    plugin_.DeliverPostedValuesToEditor();
    if (EntryJustFocused()) return;
    if (entry_.IsOpen()) {
        entry_.CancelRequested();
        return;
    }
    router_.Wheel(x, y, keys, delta);
}

void IGraphics::PointerLeftWindow() {
    if (EntryJustFocused()) return;
    router_.PointerLeftWindow();
}

bool IGraphics::KeyPressed(int x, int y, int virtualKey) {
    plugin_.DeliverPostedValuesToEditor();
    if (EntryJustFocused()) return false;
    return router_.Key(x, y, virtualKey);
}

bool IGraphics::EntryAcceptsCharacter(unsigned character) {
    return entry_.AcceptsCharacter(character);
}

void IGraphics::TimerTick() {
    plugin_.EditorTimerTick();
    if (entry_.ServeTick(*services_)) return;
    RedrawDirtyControls();
}

// The union of the dirty controls' design rectangles is invalidated in window pixels and
// painted at once; an open entry field keeps its control's area for itself.
void IGraphics::RedrawDirtyControls() {
    IBounds dirty;
    for (const auto& control : controls_) {
        // The dirty design rectangles are united and scaled once; two controls at 0,0,10,10 and
        // 20,0,30,10 invalidate 0,0,30,10 at scale 1.
        if (control->IsDirty()) dirty = dirty.United(control->DesignBounds());
    }
    if (dirty.IsEmpty()) return;
    services_->Invalidate(WindowAreaOf(dirty, Scale()));
    if (entry_.IsOpen()) {
        // The entry's control area is validated so the update leaves the open field alone, and the
        // entry is then told that a repaint happened.
        services_->Validate(entry_.Owner()->Bounds());
        services_->UpdateNow();
        entry_.Repainted();
    } else {
        services_->UpdateNow();
    }
}

// The controls paint only inside the area: the background fills it alone, and what a control
// reaching out of it draws stays off the rest of the buffer, which keeps what it holds. The
// platform clips its text to the same area.
void IGraphics::PaintArea(const IBounds& area) {
    if (area.IsEmpty()) return;
    if (cairo_) {
        // The clip lies between save and restore, so it keeps this paint inside the area and is
        // gone for any later drawing.
        cairo_save(cairo_);
        cairo_rectangle(cairo_, area.left, area.top, area.Width(), area.Height());
        cairo_clip(cairo_);
    }
    for (auto& control : controls_) {
        if (control->IsHidden() || control->Bounds().IsEmpty()) continue;
        if (!Meets(area, control->Bounds())) continue;
        control->TakeRedrawRequest();
        control->Paint(*this);
    }
    if (cairo_) cairo_restore(cairo_);
    if (surface_) cairo_surface_flush(surface_);
}
