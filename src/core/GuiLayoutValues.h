#pragma once

#include <array>

// The seven layout values of the editor's scaling component that a state chunk carries:
// view index, design width and height, and the view's least and greatest width and height.
// -1 means not set.
struct GuiLayoutValues {
    static constexpr int kCount = 7;
    static constexpr double kLowest = -1.0;
    static constexpr double kHighest = 1000000.0;

    std::array<double, kCount> values{-1, -1, -1, -1, -1, -1, -1};

    static double Clamp(double value);
};
