#pragma once

// The operating system around the application's window: its command line, where its texts
// go, the requests to end that come from outside the window (signals, the console), and the
// top-level window itself. The one application main (src/app) works through it.

#include "platform/ApplicationWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Main thread, unless said otherwise.
class ApplicationPlatform {
public:
    virtual ~ApplicationPlatform() = default;

    // The program's arguments after its name, as UTF-8.
    virtual std::vector<std::string> Arguments(int argc, char** argv) const = 0;
    // The name that starts the program's own lines on standard error.
    virtual const char* ProgramName() const = 0;
    // The usage text, or a mistake in the command line with it: on standard output or
    // standard error, or in a message box where the program has no console.
    virtual void ShowText(const std::string& text, bool isError) = 0;
    // A fault that ends the program: on standard error, and in a message box where the user
    // may have no console to see it.
    virtual void ShowFault(const std::string& text) = 0;
    // On standard error after the program's name; `text` ends its own lines.
    virtual void Note(const std::string& text) = 0;

    // Before the program makes any thread: requests to end from outside are held back until
    // AcceptEndRequests.
    virtual void HoldEndRequests() = 0;
    // From now on a request to end closes `window` as the user would (none: EndRequested
    // only reports it).
    virtual void AcceptEndRequests(ApplicationWindow* window) = 0;
    // Any thread: a request to end arrived.
    virtual bool EndRequested() const = 0;
    // The settings are saved: the end can go on, by the signal that asked for it where there
    // was one.
    virtual void Ended() = 0;

    // Whether the editor serves its window on a thread of its own: then what the editor
    // shows must start from that thread, at its first tick.
    virtual bool EditorHasOwnThread() const = 0;
    virtual std::unique_ptr<ApplicationWindow> MakeWindow() = 0;
    // Tells the tests (on standard error) that the window is on the screen.
    virtual void ReportShown(ApplicationWindow& window) = 0;
};

// The implementation of the platform this program is built for, made first in main.
// `caption` titles its message boxes.
std::unique_ptr<ApplicationPlatform> MakeApplicationPlatform(const std::string& caption);

}  // namespace platform
