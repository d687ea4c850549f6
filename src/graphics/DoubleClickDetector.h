#pragma once

// Two left presses close in time and place make a double click, as the Windows double-click
// time and rectangle define it, for a window system that reports every press on its own (X11).
// A third press starts over.
class DoubleClickDetector {
public:
    static constexpr unsigned long kIntervalMs = 500;
    static constexpr int kDistance = 2;  // pixels either way (the double-click box is 4 wide)

    // A left press at (x, y) and the window system's time `timeMs`: true when it completes a
    // double click.
    bool Press(unsigned long timeMs, int x, int y) {
        const bool isDouble = armed_ && timeMs - lastTime_ <= kIntervalMs &&
                              Near(x, lastX_) && Near(y, lastY_);
        armed_ = !isDouble;
        lastTime_ = timeMs;
        lastX_ = x;
        lastY_ = y;
        return isDouble;
    }
    void Forget() { armed_ = false; }

private:
    static bool Near(int a, int b) { return a - b <= kDistance && b - a <= kDistance; }

    bool armed_ = false;
    unsigned long lastTime_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
};
