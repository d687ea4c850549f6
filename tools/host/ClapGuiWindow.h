#pragma once

#include "clap/ClapInterface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The CLAP host's window for a plugin's embedded editor, as a DAW shows it: a top-level window
// whose handle goes to gui.set_parent, served while the host waits, and real input to the
// editor in it. Main thread.
class ClapGuiWindow {
public:
    virtual ~ClapGuiWindow() = default;

    // The window API the host embeds with ("x11", "win32").
    virtual const char* Api() const = 0;
    // Makes and shows the window; `parent` receives its handle for set_parent.
    virtual bool Open(std::uint32_t width, std::uint32_t height, clap::Window& parent, std::string& error) = 0;
    virtual void Resize(std::uint32_t width, std::uint32_t height) = 0;
    virtual void Size(std::uint32_t& width, std::uint32_t& height) = 0;
    // Serves the window's events for `milliseconds`, calling `serve` every 10 ms or so.
    virtual void Pump(int milliseconds, const std::function<void()>& serve) = 0;
    // Starts real input steps (see InputStep.h) in the window's editor.
    virtual bool StartInput(const std::vector<std::string>& words, std::string& error) = 0;
    virtual bool InputBusy() const = 0;
    virtual std::string InputError() const = 0;
    virtual void Close() = 0;
};

// The window of the platform the host is built for, or null where it has none yet.
std::unique_ptr<ClapGuiWindow> MakeClapGuiWindow();
