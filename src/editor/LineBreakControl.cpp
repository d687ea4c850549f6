#include "editor/LineBreakControl.h"

#include "graphics/IGraphics.h"

namespace {
constexpr int kLineAboveRow = 5;
constexpr double kLineEndDivisor = 2.5;
const IRgba kLineColour{255, 0, 0, 0};
}  // namespace

LineBreakControl::LineBreakControl(IEditorDelegate& plugin, const IBounds& row, int paramIndex)
    : IControl(&plugin, row, paramIndex),
      scaledLineBounds_{row.left, row.top - kLineAboveRow, row.right, row.bottom},
      designLineBounds_(scaledLineBounds_) {}

void LineBreakControl::ApplyScale(double scale) {
    scale_ = scale;
    scaledLineBounds_ = designLineBounds_.Scaled(scale);
}

// The line ends at right / 2.5, the right edge taken as a coordinate: x = 174 in the first
// column. In any later column that point lies left of the line's own start, so there the
// line ends at left + width / 2.5 instead and stays inside its column (445 to 615 in the
// second column at scale 1).
bool LineBreakControl::Paint(IGraphics& graphics) {
    const IBounds& line = scaledLineBounds_;
    const int middle = TruncateToInt(float(line.top + line.bottom) * 0.5f);
    int end = TruncateToInt(line.right / kLineEndDivisor);
    if (end <= line.left) end = line.left + TruncateToInt(line.Width() / kLineEndDivisor);
    graphics.RenderLine(kLineColour, line.left, middle, end, middle, Opacity(), false);
    return true;
}
