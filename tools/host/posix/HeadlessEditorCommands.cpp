// The Linux host's headless editor commands (the X11 window has its own, "window ..."):
// the host works the editor through the module's MorvaneEditorScript entry: pointer, wheel,
// key and menu actions go to a scripted window, and what the editor drew can be saved as a PNG.
#include "../ModuleLoader.h"
#include "../ScriptExtension.h"

#include <cstdio>

namespace {

using EditorScriptEntry = int (*)(vst::AEffect*, const char*, char*, int);

class HeadlessEditorCommands : public ScriptExtension {
public:
    explicit HeadlessEditorCommands(ModuleLoader& module) : module_(module) {}

    bool Knows(const std::string& name) const override { return name == "editor"; }

    bool Run(const std::vector<std::string>& words, vst::AEffect* effect) override {
        if (effect == nullptr) return Fail("editor needs an open effect");
        const auto script = reinterpret_cast<EditorScriptEntry>(module_.Find("MorvaneEditorScript"));
        if (script == nullptr) return Fail("the module does not export MorvaneEditorScript");
        std::string line;
        for (std::size_t i = 1; i < words.size(); ++i) line += (i > 1 ? " " : "") + words[i];
        char reply[512] = {};
        const bool done = script(effect, line.c_str(), reply, int(sizeof reply)) != 0;
        std::printf("editor %s: %s\n", line.c_str(), reply);
        return done;
    }

    std::string Usage() const override {
        return "  editor open|close|size|tick [n]  the editor in a headless window\n"
               "  editor move|press|release|click|dblclick <x> <y> [right] [ctrl] [shift]\n"
               "  editor drag <x0> <y0> <x1> <y1> | wheel <x> <y> <delta> [ctrl] [shift]\n"
               "  editor key <virtual-key> | type <text> | enter | escape\n"
               "  editor menu <item text> | dismiss-menu | file <path> | cancel-file\n"
               "  editor messages | png <path>  last message box; save the editor as a PNG\n";
    }

private:
    static bool Fail(const std::string& message) {
        std::printf("error: %s\n", message.c_str());
        return false;
    }

    ModuleLoader& module_;
};

}  // namespace

std::unique_ptr<ScriptExtension> MakeHeadlessEditorCommands(ModuleLoader& module) {
    return std::make_unique<HeadlessEditorCommands>(module);
}
