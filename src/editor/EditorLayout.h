#pragma once

#include "graphics/GraphicsTypes.h"

class IEditorDelegate;
class IGraphics;

// The style every slider row takes its texts from: "Georgia" 15, black, centred.
ITextStyle MakeLabelStyle();

// Creates one control per parameter, in index order, stacked in columns: a slider row for a
// defined parameter, a separator for a placeholder. The name and value columns are as wide
// as the widest name and value text measured with `labelStyle`. Construction thread.
void BuildEditorLayout(IGraphics& graphics, IEditorDelegate& plugin, const ITextStyle& labelStyle);
