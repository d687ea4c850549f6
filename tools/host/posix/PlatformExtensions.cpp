// The Linux host's platform commands: the headless editor ("editor ...") and the editor in a
// real X11 window ("window ...").
#include "../ScriptExtension.h"
#include "../x11/X11EditorCommands.h"

std::unique_ptr<ScriptExtension> MakeHeadlessEditorCommands(ModuleLoader& module);

namespace {

// Offers each command to the extensions in turn.
class ExtensionList final : public ScriptExtension {
public:
    void Add(std::unique_ptr<ScriptExtension> extension) { extensions_.push_back(std::move(extension)); }

    bool Knows(const std::string& name) const override { return Find(name) != nullptr; }
    bool Run(const std::vector<std::string>& words, vst::AEffect* effect) override {
        ScriptExtension* extension = words.empty() ? nullptr : Find(words[0]);
        return extension && extension->Run(words, effect);
    }
    std::string Usage() const override {
        std::string usage;
        for (const auto& extension : extensions_) usage += extension->Usage();
        return usage;
    }

private:
    ScriptExtension* Find(const std::string& name) const {
        for (const auto& extension : extensions_) {
            if (extension->Knows(name)) return extension.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<ScriptExtension>> extensions_;
};

}  // namespace

std::unique_ptr<ScriptExtension> MakePlatformExtension(ModuleLoader& module, HostCallback& host) {
    auto list = std::make_unique<ExtensionList>();
    list->Add(MakeHeadlessEditorCommands(module));
    list->Add(std::make_unique<X11EditorCommands>(host));
    return list;
}
