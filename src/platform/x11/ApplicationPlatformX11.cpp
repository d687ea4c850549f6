#include "platform/ApplicationPlatform.h"
#include "platform/x11/ApplicationWindowX11.h"
#include "platform/x11/ShutdownSignals.h"

#include <cstdio>

namespace platform::x11 {

namespace {

// The application on Linux: a terminal's streams for its texts, SIGTERM, SIGINT and SIGHUP
// for the requests to end, and the editor's own thread serving its window.
class ApplicationPlatformX11 final : public ApplicationPlatform {
public:
    std::vector<std::string> Arguments(int argc, char** argv) const override {
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    const char* ProgramName() const override { return "morvane-controller"; }
    void ShowText(const std::string& text, bool isError) override {
        std::fputs(text.c_str(), isError ? stderr : stdout);
    }
    void ShowFault(const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), text.c_str());
    }
    void Note(const std::string& text) override {
        std::fprintf(stderr, "%s: %s", ProgramName(), text.c_str());
    }

    void HoldEndRequests() override { ShutdownSignals::Install(); }
    // The loop sees the signal at its next look: it wakes at least ten times a second.
    void AcceptEndRequests(ApplicationWindow*) override { ShutdownSignals::AcceptOnThisThread(); }
    bool EndRequested() const override { return ShutdownSignals::Received() != 0; }
    void Ended() override {
        if (const int signal = ShutdownSignals::Received()) ShutdownSignals::Reraise(signal);
    }

    bool EditorHasOwnThread() const override { return true; }
    std::unique_ptr<ApplicationWindow> MakeWindow() override {
        return std::make_unique<ApplicationWindowX11>();
    }
    void ReportShown(ApplicationWindow&) override {
        std::fprintf(stderr, "%s: window shown\n", ProgramName());
        std::fflush(stderr);
    }
};

}  // namespace

}  // namespace platform::x11

std::unique_ptr<platform::ApplicationPlatform> platform::MakeApplicationPlatform(
    const std::string&) {
    return std::make_unique<x11::ApplicationPlatformX11>();
}
