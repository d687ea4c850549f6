/*
 * Drives StandaloneController from fuzzer bytes. Run builds a fresh controller whose send callback
 * appends to outbox_, then calls Step until the input is used up; Step picks an action from a draw
 * under 16. Each action checks its own effects. CheckSent then vets the messages in outbox_, adds
 * their count to sent_ and empties it, and CheckValues checks the channel and every row's value
 * after each step. calls_ counts the Run itself and each Step.
 */
#include "AppSequence.h"

#include "ByteSource.h"
#include "SequenceRequire.h"
#include "app/StandaloneController.h"
#include "core/StateChunk.h"
#include "graphics/IControl.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <utility>

namespace {

// Past the panel's parameters, so that the valid indexes and their edges are both taken.
constexpr int kIndexRange = 32;

// Three draws in ten give an out-of-range index (-1, the int minimum, or any 32-bit word); the
// rest fall in 0..31.
int PickIndex(ByteSource& source) {
    switch (source.Under(10)) {
    case 0: return -1;
    case 1: return std::numeric_limits<int>::min();
    case 2: return int(source.Word());
    default: return source.Under(kIndexRange);
    }
}

// A quarter of the draws are raw 64-bit patterns, which include any NaN, infinities and denormals.
// Half of the rest are a byte scaled into 0..1 in steps of 1/255, and the others come from the
// edge values listed here.
double PickDouble(ByteSource& source) {
    constexpr double kChoices[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.999, 1.0001, 127.0, 1e300,
                                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};
    if (source.OneIn(4)) {
        const std::uint64_t bits = source.Wide();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (source.OneIn(2)) return double(source.Byte()) / 255.0;
    return kChoices[source.Under(int(std::size(kChoices)))];
}

// The bytes may include zero, so a c_str() view of the text ends at the first zero byte.
std::string PickText(ByteSource& source, std::size_t longest) {
    std::string text;
    for (std::size_t length = std::size_t(source.Under(int(longest) + 1)); length > 0; --length) {
        text.push_back(char(source.Byte()));
    }
    return text;
}

}  // namespace

AppSequence::AppSequence(std::string folder) : folder_(std::move(folder)) {}

AppSequence::~AppSequence() = default;

// Each input gets its own controller and an empty outbox; CheckValues runs once before any step to
// check the starting state.
void AppSequence::Run(const std::uint8_t* data, std::size_t size) {
    ByteSource source(data, size);
    outbox_.clear();
    controller_ = std::make_unique<StandaloneController>([this](const IMidiMessage& message) {
        outbox_.push_back(message);
        return true;
    });
    ++calls_;
    CheckValues();
    while (!source.Empty()) Step(source);
    controller_.reset();
    blocks_.Clear();
}

void AppSequence::Step(ByteSource& source) {
    ++calls_;
    // Edits and received messages take four sixteenths each, chunks two, and Transmit runs in only
    // one eighth of its sixteenth.
    switch (source.Under(16)) {
    case 0: case 1: case 2: case 3: Edit(source); break;
    case 4: case 5: case 6: case 7: Receive(source); break;
    case 8: Remember(source); break;
    case 9: case 10: Chunk(source); break;
    case 11: ProgramFile(source); break;
    case 12: Programs(source); break;
    case 13: Layout(source); break;
    case 14:
        // The editor's tick, with nothing but the controls to bring up to date.
        controller_->EditorTimerTick();
        controller_->ShowValuesInEditor();
        CheckSent(false);
        break;
    default:
        // Transmit paces its messages 1 ms apart: now and then only.
        if (source.OneIn(8)) Transmit(source);
        break;
    }
    CheckValues();
}

std::vector<double> AppSequence::Values() {
    std::vector<double> values;
    // The value of each row, in index order, for comparing before and after.
    for (int index = 0; index < controller_->ParameterCount(); ++index) values.push_back(controller_->Parameter(index).value);
    return values;
}

// Program files hold positions within the ranges: a default below its row's range (a row
// left untouched) comes back as the range's end.
bool AppSequence::SameInRange(const std::vector<double>& values, const std::vector<double>& expected) {
    // values and expected both come from Values() on the same controller, so their sizes match.
    for (std::size_t index = 0; index < values.size(); ++index) {
        const IParameter& parameter = controller_->Parameter(int(index));
        const bool inRange = expected[index] >= parameter.min && expected[index] <= parameter.max;
        if (inRange && values[index] != expected[index]) return false;
    }
    return true;
}

void AppSequence::CheckValues() {
    const int channel = controller_->Channel();
    // The channel is 1-based; CheckSent compares it to the status low nibble plus one.
    Require(channel >= 1 && channel <= 16, "the panel's channel is 1..16");
    for (int index = 0; index < controller_->ParameterCount(); ++index) {
        const IParameter& parameter = controller_->Parameter(index);
        // Rows of kind none hold no checked value.
        if (parameter.kind == kKindNone) continue;
        const double value = parameter.value;
        // A value outside the range is accepted only if it equals the row's default, as Define
        // keeps a default below the minimum.
        Require(std::isfinite(value) && ((value >= parameter.min && value <= parameter.max) ||
                                         value == parameter.defaultValue),
                "a value lies in its row's range");
        // Only real rows may hold fractions.
        Require(parameter.kind == kKindReal || value == std::trunc(value), "a stepped row holds a whole value");
    }
}

// The panel sends only control changes of its bound settings, on its channel.
void AppSequence::CheckSent(bool allowed) {
    // With allowed false, nothing may have been sent; in either case every message sent is
    // checked.
    Require(allowed || outbox_.empty(), "the panel sends nothing of its own here");
    std::set<int> controllers;
    for (const auto& [index, binding] : controller_->Bindings()) controllers.insert(binding.ccNumber);
    const int channel = controller_->Channel();
    for (const IMidiMessage& message : outbox_) {
        // Channel 3, for instance, needs the status 0xB2.
        Require((message.status & 0xF0) == 0xB0 && (message.status & 0x0F) + 1 == channel,
                "the panel sends control changes on its channel");
        Require(controllers.count(message.data1) == 1 && message.data2 < 0x80,
                "the panel sends its bound controllers' values");
    }
    sent_ += (long long)outbox_.size();
    outbox_.clear();
}

void AppSequence::Edit(ByteSource& source) {
    const int index = PickIndex(source);
    const int channel = controller_->Channel();
    // The index may be invalid; the returned value is compared only for an index in range.
    const double value = controller_->SetParameterFromEditor(index, PickDouble(source));
    if (index >= 0 && index < controller_->ParameterCount()) {
        Require(value == controller_->Parameter(index).value, "an edit answers the row's new value");
    }
    // A change of the channel sends nothing; the others send at most their one message.
    Require(outbox_.size() <= (controller_->Channel() != channel ? 0u : 1u), "an edit sends at most its message");
    CheckSent(true);
}

// What the input port brings: the instrument's own knob moves on the panel's channel are
// followed and send nothing; all else is left alone.
void AppSequence::Receive(ByteSource& source) {
    IMidiMessage message;
    // One in eight messages gets a raw word as its offset, which may be negative.
    message.offset = source.OneIn(8) ? std::int32_t(source.Word()) : 0;
    const int channel = controller_->Channel() - 1;
    switch (source.Under(4)) {
    case 0: case 1:
        // Half of the draws are control changes, mostly on the panel's channel and controllers 40
        // to 57; the other half are three arbitrary bytes.
        message.status = std::uint8_t(0xB0 | (source.OneIn(4) ? source.Under(16) : channel));
        message.data1 = std::uint8_t(source.OneIn(4) ? source.Byte() : 40 + source.Under(18));
        message.data2 = source.OneIn(8) ? source.Byte() : std::uint8_t(source.Under(128));
        break;
    default:
        message.status = source.Byte();
        message.data1 = source.Byte();
        message.data2 = source.Byte();
        break;
    }
    // A third of the messages go through MidiReceivedWithoutWaiting and then
    // CatchUpWithReceivedMidi, the rest through MidiReceived; neither path may send.
    if (source.OneIn(3)) {
        controller_->MidiReceivedWithoutWaiting(message);
        controller_->CatchUpWithReceivedMidi();
    } else {
        controller_->MidiReceived(message);
    }
    CheckSent(false);
}

// Values remembered between runs, by name; names of no setting, and any number.
void AppSequence::Remember(ByteSource& source) {
    std::vector<std::pair<std::string, double>> values;
    // Zero to five entries. The two indexes past the last row draw a random name, and one name in
    // eight loses its last character so that near-miss names are tried.
    for (int count = source.Under(6); count > 0; --count) {
        const int index = source.Under(controller_->ParameterCount() + 2);
        std::string name = index < controller_->ParameterCount() ? controller_->Parameter(index).name : PickText(source, 40);
        if (!name.empty() && source.OneIn(8)) name.pop_back();
        values.emplace_back(std::move(name), PickDouble(source));
    }
    controller_->TakeRememberedValues(values);
    CheckSent(false);
}

// The parameters' chunk: saved and read back whole, cut short, changed, or the input's own
// bytes at any position. A chunk it refuses leaves every value.
void AppSequence::Chunk(ByteSource& source) {
    StateChunk chunk;
    const std::vector<double> before = Values();
    Require(controller_->SerializeParams(chunk), "the parameters are saved");
    const int how = source.Under(4);
    if (how == 0) {
        // A whole chunk read from position 0 must consume every byte and restore each value
        // exactly.
        Require(controller_->UnserializeParams(chunk, 0) == int(chunk.Size()), "a whole chunk is read to its end");
        Require(Values() == before, "a chunk read back brings every value back");
        CheckSent(false);
        return;
    }
    // Way 1 cuts the chunk to a shorter length; way 2 XORs one byte with 1..255, which always
    // changes it.
    if (how == 1 && chunk.Size() > 0) chunk.Resize(std::size_t(source.Under(int(chunk.Size()))));
    if (how == 2 && chunk.Size() > 0) chunk.Data()[source.Under(int(chunk.Size()))] ^= std::uint8_t(1 + source.Under(255));
    if (how == 3) {
        chunk.Clear();
        // Up to 399 of the input's own bytes, stopping early if the input runs out.
        for (int length = source.Under(400); length > 0 && !source.Empty(); --length) {
            chunk.Resize(chunk.Size() + 1);
            chunk.Data()[chunk.Size() - 1] = source.Byte();
        }
    }
    // One read in eight starts at a picked index, which may be negative or past the end.
    const int position = source.OneIn(8) ? PickIndex(source) : 0;
    const int end = controller_->UnserializeParams(chunk, position);
    // A negative result means the chunk was refused; otherwise the read ends between the start
    // position and the chunk's size.
    Require(end < 0 || (end >= position && end <= int(chunk.Size())), "a chunk is read within its bytes");
    if (end < 0) Require(Values() == before, "a refused chunk leaves every value");
    CheckSent(false);
}

// Program files written and read back, and files that are not program files.
void AppSequence::ProgramFile(ByteSource& source) {
    // The same file in the run's folder is reused by each case.
    const std::string path = folder_ + "/program.fxp";
    const std::vector<double> before = Values();
    switch (source.Under(3)) {
    case 0:
        // SameInRange is used because a default below its row's range does not survive the file.
        Require(controller_->SaveProgramFile(path), "a program file is written in a folder that is there");
        Require(controller_->LoadProgramFile(path), "a program file written reads");
        Require(SameInRange(Values(), before), "a program file read back brings every value it can hold");
        break;
    case 1: {
        {
            // The inner scope closes the stream so the bytes are on disk before the load.
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            const std::string bytes = PickText(source, 400);
            file.write(bytes.data(), std::streamsize(bytes.size()));
        }
        std::string reason;
        // Random bytes may load; only a refusal is checked, for a reason and unchanged values.
        if (!controller_->LoadProgramFile(path, &reason)) {
            Require(!reason.empty(), "a file refused says why");
            Require(Values() == before, "a file refused leaves every value");
        }
        break;
    }
    default: {
        std::string reason;
        // The targets are the folder itself, a path under the folder that names a missing folder,
        // and the folder with "/" appended; half the time the bare folder is used.
        const char* const paths[] = {"", "/no/such/folder/x.fxp", "/"};
        const std::string bad = folder_ + paths[source.Under(3)];
        Require(!controller_->LoadProgramFile(source.OneIn(2) ? bad : folder_, &reason) && !reason.empty() &&
                    Values() == before,
                "no file, no value changed, and a reason");
        break;
    }
    }
    // Loading may send, but what is sent is still checked.
    CheckSent(true);
}

void AppSequence::Programs(ByteSource& source) {
    // The program index may be invalid, and ProgramName must still return a non-null name.
    const int program = PickIndex(source);
    controller_->SelectProgram(program);
    const char* name = controller_->ProgramName(program);
    Require(name != nullptr, "a program has a name");
    const std::string text = PickText(source, 80);
    controller_->RenameCurrentProgram(text.c_str());
    // Half the time the preset is modified with a null name.
    controller_->ModifyCurrentPreset(source.OneIn(2) ? nullptr : text.c_str());
    CheckSent(false);
}

// Layout values as the editor gives them, or any: the chunks that carry them stay readable
// (Chunk).
void AppSequence::Layout(ByteSource& source) {
    GuiLayoutValues values;
    // Half the layout values go through GuiLayoutValues::Clamp, the rest stay raw, including NaN
    // and infinities.
    for (double& value : values.values) value = source.OneIn(2) ? GuiLayoutValues::Clamp(PickDouble(source)) : PickDouble(source);
    controller_->SetEditorLayoutValues(values);
    controller_->EditorLayoutValues();
    CheckSent(false);
}

// Transmit sends every bound setting once; Init the same after the defaults.
void AppSequence::Transmit(ByteSource& source) {
    controller_->TransmitControllerState(source.OneIn(2));
    std::size_t bound = 0;
    // Only bindings with a controller number above 0 count, and the outbox must hold exactly that
    // many messages.
    for (const auto& [index, binding] : controller_->Bindings()) bound += binding.ccNumber > 0;
    Require(outbox_.size() == bound, "Transmit sends every bound setting once");
    CheckSent(true);
}
