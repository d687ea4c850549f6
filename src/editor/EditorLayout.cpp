/*
 * Measures the name and value texts of every defined parameter once, then places one control per
 * parameter in index order down a column from a fixed top. When a row reaches the bottom margin,
 * the next one starts a new column further right. MakeLabelStyle gives the style used both for
 * measuring and by the slider rows, so measured widths and drawn texts agree. Separators advance
 * less than a slider row, and boolean rows end short of the column's right edge.
 */
#include "editor/EditorLayout.h"

#include "editor/LineBreakControl.h"
#include "editor/VellSliderControl.h"
#include "graphics/IEditorDelegate.h"
#include "graphics/IGraphics.h"

#include <cstring>

namespace {

constexpr int kFirstColumnTop = 22;
constexpr int kLaterColumnTop = 2;
constexpr int kFirstColumnRight = 435;
constexpr int kColumnPitch = 435;
constexpr int kRowWidth = 425;
// A boolean row ends at right / 1.25: in the first column right is 435, so the row ends at 348
// instead of 435, while its left edge stays at 10.
constexpr double kBooleanRowDivisor = 1.25;
constexpr int kSeparatorAdvance = 10;
constexpr int kBottomMargin = 5;
constexpr IBounds kValueColumnSeed{0, 0, 70, 10};

struct ColumnWidths {
    int name = 0;
    int rowHeight = 0;
    int value = 0;
};

IBounds Measured(IGraphics& graphics, const ITextStyle& style, const char* text) {
    IBounds bounds;
    graphics.MeasureText(style, text, bounds);
    return bounds;
}

// Centred measurements straddle x = 0; the value box starts from a seed that does not, so a
// narrow widest value text still gives a 70-pixel value column.
ColumnWidths MeasureColumns(IGraphics& graphics, IEditorDelegate& plugin, const ITextStyle& style) {
    IBounds names;
    IBounds values = kValueColumnSeed;
    for (int i = 0; i < plugin.ParameterCount(); ++i) {
        const IParameter& parameter = plugin.Parameter(i);
        // Placeholders have no name or value texts, so they add nothing to either width.
        if (parameter.kind == kKindNone) continue;
        names = names.United(Measured(graphics, style, parameter.name));
        for (const ValueText& text : parameter.valueTexts) {
            values = values.United(Measured(graphics, style, text.text));
        }
    }
    // The row height is the height of the name measurements united, so every row is as tall as
    // that united box.
    return {names.Width(), names.Height(), values.Width()};
}

}  // namespace

ITextStyle MakeLabelStyle() {
    ITextStyle style;
    std::strcpy(style.fontFace, "Georgia");
    style.size = 15;
    style.colour = IRgba{255, 0, 0, 0};
    style.weight = kTextNormal;
    style.alignment = kAlignCentre;
    style.orientation = 0;
    style.quality = kQualityClearType;
    style.entryBackground = IRgba{255, 255, 255, 255};
    style.entryText = IRgba{255, 0, 0, 0};
    return style;
}

// A column is full once a row reaches the bottom margin; that row still belongs to it.
void BuildEditorLayout(IGraphics& graphics, IEditorDelegate& plugin, const ITextStyle& labelStyle) {
    const ColumnWidths widths = MeasureColumns(graphics, plugin, labelStyle);
    const int columnBottom = graphics.Height() - kBottomMargin;
    int top = kFirstColumnTop;
    int right = kFirstColumnRight;
    for (int i = 0; i < plugin.ParameterCount(); ++i) {
        IBounds row{right - kRowWidth, top, right, top + widths.rowHeight};
        const ParameterKind kind = plugin.Parameter(i).kind;
        if (kind == kKindNone) {
            graphics.AttachControl(std::make_unique<LineBreakControl>(plugin, row, i));
        } else {
            if (kind == kKindBoolean) row.right = TruncateToInt(right / kBooleanRowDivisor);
            graphics.AttachControl(std::make_unique<VellSliderControl>(
                plugin, row, i, labelStyle, widths.name, widths.value));
        }
        // The test uses the bottom of the row just placed. With a 600-pixel window, columnBottom
        // is 595, and a row at top 580 with height 20 ends at 600, which is not below 595. The
        // next row therefore starts a new column at top 2, 435 pixels to the right. Separators are
        // tested with the full row height even though they advance only 10.
        if (top + widths.rowHeight < columnBottom) {
            top += kind == kKindNone ? kSeparatorAdvance : widths.rowHeight;
        } else {
            top = kLaterColumnTop;
            right += kColumnPitch;
        }
    }
}
