#pragma once

#include "ExactBlocks.h"
#include "core/IMidiMessage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteSource;
class StandaloneController;

// Fuzzer inputs as the application's calls on its adapter of the core (StandaloneController),
// with no MIDI port and no window: the output is a list. The editor's edits with any index
// and position, what the input port brings (control changes of the panel and of other
// channels, anything else), remembered values by name, parameter chunks saved and loaded
// whole, cut short or of the input's bytes, program files written and read (and files that
// are not program files), programs selected and renamed, layout values, Transmit. What the
// panel sends is checked after every call: control changes of bound settings on the panel's
// channel, nothing at all for what the instrument sent; every value stays in its range.
// Each input has an instance of its own.
class AppSequence {
public:
    // `folder`: where program files are written, a folder of the run's own.
    explicit AppSequence(std::string folder);
    ~AppSequence();
    AppSequence(const AppSequence&) = delete;
    AppSequence& operator=(const AppSequence&) = delete;

    // One input's calls, on an instance made for it.
    void Run(const std::uint8_t* data, std::size_t size);
    long long Calls() const { return calls_; }
    long long Sent() const { return sent_; }

private:
    void Step(ByteSource& source);
    void Edit(ByteSource& source);
    void Receive(ByteSource& source);
    void Remember(ByteSource& source);
    void Chunk(ByteSource& source);
    void ProgramFile(ByteSource& source);
    void Programs(ByteSource& source);
    void Layout(ByteSource& source);
    void Transmit(ByteSource& source);
    // Every value is one its row can hold; what was sent since the last look is sound.
    void CheckValues();
    void CheckSent(bool allowed);
    std::vector<double> Values();
    bool SameInRange(const std::vector<double>& values, const std::vector<double>& expected);

    std::string folder_;
    std::unique_ptr<StandaloneController> controller_;
    std::vector<IMidiMessage> outbox_;
    ExactBlocks blocks_;
    long long calls_ = 0;
    long long sent_ = 0;
};
