#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// Hands the user's edits (a setting and its new value) from the editor's side to the call that
// tells the host of them (the audio thread's processing, or params.flush): one writer at a
// time (under the instance lock), one reader, no lock, no allocation. When it is full the
// oldest edits stay and the newest is refused: the host then hears of that value with the
// setting's next edit.
class HostEditQueue {
public:
    static constexpr std::size_t kCapacity = 256;

    struct Edit {
        int index = 0;
        double value = 0.0;
    };

    // The writer, with the instance lock held. False when the queue is full.
    bool TryPush(const Edit& edit);
    // The reader. The oldest edit; false when none waits.
    bool Pop(Edit& edit);

private:
    std::array<Edit, kCapacity> slots_{};
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};
};
