#pragma once

#include "ClapOutputRecorder.h"
#include "ClapParamRanges.h"
#include "ClapSequenceHost.h"
#include "ExactBlocks.h"
#include "clap/ClapInterface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteSource;
class ClapAudioThreadCaller;
struct ClapSequenceCounts;

// Fuzzer inputs as a CLAP host's call sequence on the main thread, through the plugin's C
// interface from clap_entry on: the factory asked for plugins that are and are not there;
// an instance made, destroyed in the ways hosts do and made again now and then; activate
// with sane and insane rates and frame counts, start and stop, process calls and flushes
// (ClapProcessCall), params, state save and load with streams that write and read a few
// bytes at a time, fail or claim more than they moved, the editor's calls that need no
// window; all of them now and then in the wrong state. Meanwhile an audio thread may
// process. Answers are checked where the interface or the panel fixes them. Each input
// starts afresh (an instance of its own, no state saved before), so that an input that
// breaks the plugin breaks it again on its own.
class ClapSequence {
public:
    ClapSequence(ClapSequenceCounts& counts, ClapAudioThreadCaller& audio);
    ~ClapSequence() { Finish(); }
    ClapSequence(const ClapSequence&) = delete;
    ClapSequence& operator=(const ClapSequence&) = delete;

    // Main thread: one input's calls, on an instance made for it.
    void Run(const std::uint8_t* data, std::size_t size);
    // Main thread: the entry ends.
    void Finish();

private:
    void Create(ByteSource& source);
    void Destroy(ByteSource& source);
    void Step(ByteSource& source);
    void Lifecycle(ByteSource& source);
    void ProcessOne(ByteSource& source);
    void ToggleAudioThread(ByteSource& source);
    void Flush(ByteSource& source);
    void CheckFlushedValues(const clap::InputEvents& in);
    void Params(ByteSource& source);
    void TextRoundTrip(ByteSource& source);
    void Save(ByteSource& source);
    void Load(ByteSource& source);
    void Gui(ByteSource& source);
    void MainThreadTurn(ByteSource& source);
    void Extensions(ByteSource& source);
    void Factory(ByteSource& source);
    // The announced parameters' values, each within its range.
    std::vector<double> Values();
    template <typename Extension>
    const Extension* Find(const char* id) const {
        return static_cast<const Extension*>(plugin_->getExtension(plugin_, id));
    }

    ClapSequenceCounts& counts_;
    ClapAudioThreadCaller& audio_;
    ClapSequenceHost host_;
    const clap::PluginFactory* factory_ = nullptr;
    const clap::Plugin* plugin_ = nullptr;
    bool entryReady_ = false;
    bool active_ = false;
    bool processing_ = false;
    std::uint32_t maxFrames_ = 1024;
    ClapParamRanges ranges_;
    // The last state saved whole, and the values it holds.
    std::vector<std::uint8_t> saved_;
    std::vector<double> savedValues_;
    ExactBlocks blocks_;
    ClapOutputRecorder flushOutput_;
};
