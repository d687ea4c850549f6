// The CLAP host's editor window on X11: a top-level window on a connection of the host's own,
// given to the plugin by its XID, and real input through XTEST.
#include "../ClapGuiWindow.h"
#include "XTestInputDriver.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// Owns one X connection and one top-level window between Open and Close; the destructor calls
// Close, and Close returns at once when there is no connection, so a second call does nothing.
class ClapX11GuiWindow final : public ClapGuiWindow {
public:
    ~ClapX11GuiWindow() override { Close(); }

    const char* Api() const override { return clap::kWindowApiX11; }

    bool Open(std::uint32_t width, std::uint32_t height, clap::Window& parent, std::string& error) override {
        // Each Open opens a new connection to the display named by the DISPLAY environment
        // variable.
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            error = "cannot open the X display";
            return false;
        }
        const int screen = DefaultScreen(display_);
        frame_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, width, height, 0,
                                     BlackPixel(display_, screen), WhitePixel(display_, screen));
        XStoreName(display_, frame_, "Morvane CLAP host");
        // Only structure events are selected, which is what WaitFor looks for: MapNotify here and
        // ConfigureNotify in Resize.
        XSelectInput(display_, frame_, StructureNotifyMask);
        XMapWindow(display_, frame_);
        XFlush(display_);
        // The XID is handed out only after the server reports the window mapped; on timeout
        // everything is closed again.
        if (!WaitFor([](const XEvent& event) { return event.type == MapNotify; })) {
            error = "the window was not mapped within 5 s";
            Close();
            return false;
        }
        // A new window may get the id of one just closed, and the window manager may still
        // give it that window's last size.
        std::uint32_t mappedWidth = 0;
        std::uint32_t mappedHeight = 0;
        Size(mappedWidth, mappedHeight);
        if (mappedWidth != width || mappedHeight != height) Resize(width, height);
        parent.api = clap::kWindowApiX11;
        parent.x11 = frame_;
        return true;
    }

    // The window manager applies the size; it counts once the window hears of it.
    void Resize(std::uint32_t width, std::uint32_t height) override {
        if (frame_ == None) return;
        XResizeWindow(display_, frame_, width, height);
        XFlush(display_);
        // Returns when a ConfigureNotify reports exactly the requested size; other structure
        // events are dropped, and after 5 s it gives up without reporting it.
        WaitFor([&](const XEvent& event) {
            return event.type == ConfigureNotify && std::uint32_t(event.xconfigure.width) == width &&
                   std::uint32_t(event.xconfigure.height) == height;
        });
    }

    void Size(std::uint32_t& width, std::uint32_t& height) override {
        // Both stay 0 when no window is open or its attributes cannot be read.
        width = height = 0;
        XWindowAttributes attributes{};
        if (frame_ == None || !XGetWindowAttributes(display_, frame_, &attributes)) return;
        width = std::uint32_t(attributes.width);
        height = std::uint32_t(attributes.height);
    }

    void Pump(int milliseconds, const std::function<void()>& serve) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // Events are drained and discarded; serve runs at least once, even for 0 ms, and then
        // about every 10 ms until the deadline.
        do {
            while (display_ != nullptr && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
            }
            serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
    }

    bool StartInput(const std::vector<std::string>& words, std::string& error) override {
        std::vector<InputStep> steps;
        // Steps the driver cannot parse are rejected before anything starts.
        if (!XTestInputDriver::Check(words, steps, error)) return false;
        input_.Start(std::move(steps), frame_);
        return true;
    }

    bool InputBusy() const override { return input_.Busy(); }
    std::string InputError() const override { return input_.Error(); }

    void Close() override {
        if (display_ == nullptr) return;
        XDestroyWindow(display_, frame_);
        XCloseDisplay(display_);
        display_ = nullptr;
        frame_ = None;
    }

private:
    // Waits up to 5 s for a structure event of the window that `matches`.
    template <typename Matches>
    bool WaitFor(Matches matches) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            XEvent event;
            // XCheckWindowEvent never blocks and removes only this window's structure events; an
            // event that does not match is consumed and lost.
            while (XCheckWindowEvent(display_, frame_, StructureNotifyMask, &event)) {
                if (matches(event)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    Display* display_ = nullptr;
    Window frame_ = None;
    XTestInputDriver input_;
};

}  // namespace

std::unique_ptr<ClapGuiWindow> MakeClapGuiWindow() { return std::make_unique<ClapX11GuiWindow>(); }
