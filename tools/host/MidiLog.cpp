/*
 * Collects MIDI that a module sends, from any thread, and prints it with timings. Record stamps
 * one arrival time per call and appends each MIDI event's three bytes under a spin lock; Take
 * swaps the list out under the same lock, so Print works on its own copy without holding the lock
 * and the log starts empty again. Print derives the span, smallest gap and delay after a press
 * from those stamps.
 */
#include "MidiLog.h"

#include "HostOutput.h"

#include <cstdio>

namespace {

double Milliseconds(MidiLog::Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

void MidiLog::Record(const vst::VstEvents& events) {
    // Taken before waiting for the lock, so waiting does not delay the stamp; every event in one
    // call shares it, giving gaps of 0 between them.
    const Clock::time_point now = Clock::now();
    while (busy_.test_and_set(std::memory_order_acquire)) {
    }
    for (vst::VstInt32 i = 0; i < events.numEvents; ++i) {
        const vst::VstEvent* event = events.events[i];
        // Null entries and other event types, such as sysex, are skipped.
        if (!event || event->type != vst::kVstMidiType) continue;
        const auto& midi = *reinterpret_cast<const vst::VstMidiEvent*>(event);
        arrivals_.push_back({now, {static_cast<unsigned char>(midi.midiData[0]),
                                   static_cast<unsigned char>(midi.midiData[1]),
                                   static_cast<unsigned char>(midi.midiData[2])}});
    }
    busy_.clear(std::memory_order_release);
}

std::vector<MidiLog::Arrival> MidiLog::Take() {
    std::vector<Arrival> taken;
    while (busy_.test_and_set(std::memory_order_acquire)) {
    }
    taken.swap(arrivals_);
    busy_.clear(std::memory_order_release);
    return taken;
}

void MidiLog::Print(const std::string& word, Clock::time_point lastPress) {
    const std::vector<Arrival> arrivals = Take();
    double smallestGap = 0.0;
    // The first gap seeds the minimum; with fewer than two arrivals it stays 0. Arrivals at 0, 2.5
    // and 3 ms give a span of 3 ms and a smallest gap of 0.5 ms.
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const double gap = Milliseconds(arrivals[i].time - arrivals[i - 1].time);
        if (i == 1 || gap < smallestGap) smallestGap = gap;
    }
    const double span = arrivals.empty() ? 0.0 : Milliseconds(arrivals.back().time - arrivals.front().time);
    std::printf("%s midi-log: %zu events over %.3f ms, smallest gap %.3f ms", word.c_str(), arrivals.size(),
                span, smallestGap);
    // A default time point means no press was given; a first message earlier than the press is not
    // reported, as its delay would be negative.
    if (!arrivals.empty() && lastPress != Clock::time_point{} && arrivals.front().time >= lastPress) {
        std::printf(", first %.3f ms after the last press", Milliseconds(arrivals.front().time - lastPress));
    }
    std::printf("\n");
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        std::printf("midi %zu: +%.3f ms %s\n", i + 1, Milliseconds(arrivals[i].time - arrivals.front().time),
                    HexBytes(arrivals[i].bytes.data(), 3).c_str());
    }
}
