#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Hands the user's edits from the editor's side to the call that tells the host of them (the
// audio thread's processing, or params.flush), as gestures a host in touch or write mode
// records: begin, the values, end. No lock, no allocation, nothing to overflow.
//
// The writer (one at a time, under the instance lock) only counts what happens per setting:
// gestures begun and ended, values set, the latest value. The reader compares that with what
// it told the host and says only what is new, so the host always sees balanced gestures
// however its calls and the edits interleave: a gesture opens with its first value, the
// values of one call come as the latest alone, and an end follows once the writer ended the
// gesture. A value set outside a gesture is a gesture of its own. When the host refuses an
// event, the reader says the rest at its next call.
class HostEditGestures {
public:
    static constexpr int kMostSettings = 32;

    enum class Event { kBegin, kValue, kEnd };

    // ---- The writer, with the instance lock held. An index out of range is ignored. ----
    // A second begin before the end, and an end without a begin, change nothing.
    void Begin(int index);
    void Set(int index, double value);
    void End(int index);
    // Ends every gesture still open.
    void EndAll();

    // Any thread: whether the reader has something new to look at.
    bool Waiting() const { return waiting_.load() != 0 || unfinished_.load(std::memory_order_relaxed) != 0; }

    // The reader (never two calls at once). `push(event, index, value)` hands one event to
    // the host and returns false when the host refused it.
    template <typename Push>
    void Deliver(Push&& push) {
        if (!Waiting()) return;
        std::uint32_t settings = waiting_.exchange(0) | unfinished_.load(std::memory_order_relaxed);
        while (settings != 0) {
            const int index = LowestBit(settings);
            if (!DeliverSetting(index, push)) break;
            settings &= settings - 1;
        }
        unfinished_.store(settings, std::memory_order_relaxed);
    }

private:
    struct Written {
        std::atomic<std::uint32_t> begun{0};
        std::atomic<std::uint32_t> ended{0};
        std::atomic<std::uint32_t> values{0};
        std::atomic<double> latest{0.0};
    };
    // What the host was told of one setting.
    struct Told {
        bool open = false;
        std::uint32_t ended = 0;   // the writer's ends counted when no gesture was open
        std::uint32_t values = 0;  // the writer's values counted when the last value went out
    };

    static bool InRange(int index) { return index >= 0 && index < kMostSettings; }
    static int LowestBit(std::uint32_t bits);
    void Changed(int index) { waiting_.fetch_or(1u << index); }

    // False when the host refused an event; what is left is said next time.
    template <typename Push>
    bool DeliverSetting(int index, Push& push) {
        Written& written = written_[std::size_t(index)];
        Told& told = told_[std::size_t(index)];
        // The ends first: every begin and value before an end that is seen is seen too.
        const std::uint32_t ended = written.ended.load(std::memory_order_acquire);
        const std::uint32_t values = written.values.load(std::memory_order_acquire);
        const double latest = written.latest.load(std::memory_order_relaxed);
        const bool writerOpen = written.begun.load(std::memory_order_acquire) != ended;
        if (values != told.values) {
            if (!told.open) {
                if (!push(Event::kBegin, index, latest)) return false;
                told.open = true;
            }
            if (!push(Event::kValue, index, latest)) return false;
            told.values = values;
        }
        if (told.open && (ended != told.ended || !writerOpen)) {
            if (!push(Event::kEnd, index, latest)) return false;
            told.open = false;
        }
        if (!told.open) told.ended = ended;
        return true;
    }

    std::array<Written, kMostSettings> written_{};
    std::array<Told, kMostSettings> told_{};
    // Settings the writer changed since the reader last looked (sequentially consistent, so
    // that a writer that sees the host processing and a processing that stops never both
    // miss the other).
    std::atomic<std::uint32_t> waiting_{0};
    // The reader's: settings it could not finish telling.
    std::atomic<std::uint32_t> unfinished_{0};
};
