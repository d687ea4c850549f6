/*
 * Keeps a layout value within -1 to 1000000; NaN becomes -1.
 */
#include "core/GuiLayoutValues.h"

#include <cmath>

double GuiLayoutValues::Clamp(double value) {
    if (std::isnan(value)) return kLowest;
    return value < kLowest ? kLowest : (value > kHighest ? kHighest : value);
}
