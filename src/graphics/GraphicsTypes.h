#pragma once

#include <algorithm>
#include <cstdint>

// An integer rectangle in pixels; right and bottom are exclusive.
struct IBounds {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool IsAllZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }

    // Uniting with an empty rectangle gives the other one.
    IBounds United(const IBounds& other) const {
        if (other.IsEmpty()) return *this;
        if (IsEmpty()) return other;
        return {std::min(left, other.left), std::min(top, other.top),
                std::max(right, other.right), std::max(bottom, other.bottom)};
    }

    // Every edge multiplied by the scale and truncated toward zero.
    IBounds Scaled(double scale) const {
        return {std::int32_t(left * scale), std::int32_t(top * scale),
                std::int32_t(right * scale), std::int32_t(bottom * scale)};
    }

    bool operator==(const IBounds&) const = default;
};

// A colour with its opacity, each channel 0..255.
struct IRgba {
    std::int32_t alpha = 255;
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;

    bool operator==(const IRgba&) const = default;
};

enum TextWeight : std::int32_t { kTextNormal = 0, kTextBold = 1, kTextItalic = 2 };
enum TextAlignment : std::int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
enum TextQuality : std::int32_t {
    kQualityDefault = 0,
    kQualityNotAntialiased = 1,
    kQualityAntialiased = 2,
    kQualityClearType = 3,
};

// How a text is drawn. A text of size s is s pixels high (the font's cell height) on every
// platform. Fonts are cached by the platform per face, size, weight and orientation.
struct ITextStyle {
    char fontFace[32] = "Verdana";
    std::int32_t size = 12;
    IRgba colour{255, 0, 0, 0};
    IRgba entryBackground{255, 255, 255, 255};
    IRgba entryText{255, 0, 0, 0};
    std::int32_t weight = kTextNormal;
    std::int32_t alignment = kAlignCentre;
    std::int32_t orientation = 0;  // degrees
    std::int32_t quality = kQualityDefault;
};

// The buttons and modifier keys of one mouse event.
struct IMouseKeys {
    bool left = false;
    bool right = false;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
