/*
 * Builds a recursive lock from a std::mutex plus an owner thread id and a depth, constructed with
 * placement new inside the class's raw storage_. Enter and TryEnter lock the mutex only when the
 * caller is not already the owner, and Leave unlocks only when the depth falls back to zero.
 * LeaveEntirely and EnterAgain let the owner drop every level and later retake the same count.
 * Each Leave must come from the thread that entered.
 */
#include "platform/RecursiveLock.h"

#include <atomic>
#include <mutex>
#include <new>
#include <thread>

namespace {

// A plain mutex with its owner and depth kept beside it, so that the owner can learn how
// often it holds the lock.
struct CountedMutex {
    std::mutex mutex;
    // Atomic because other threads read it to compare with their own id; it can equal a thread's
    // id only after that thread stored it.
    std::atomic<std::thread::id> owner{};
    int depth = 0;
};

// The mutex must fit in the class's storage.
static_assert(sizeof(CountedMutex) <= 64);

CountedMutex& MutexIn(unsigned char* storage) {
    return *std::launder(reinterpret_cast<CountedMutex*>(storage));
}

}  // namespace

RecursiveLock::RecursiveLock() { new (storage_) CountedMutex(); }
RecursiveLock::~RecursiveLock() { MutexIn(storage_).~CountedMutex(); }

void RecursiveLock::Enter() {
    CountedMutex& lock = MutexIn(storage_);
    const std::thread::id self = std::this_thread::get_id();
    if (lock.owner.load(std::memory_order_relaxed) != self) {
        lock.mutex.lock();
        lock.owner.store(self, std::memory_order_relaxed);
    }
    ++lock.depth;
}

bool RecursiveLock::TryEnter() {
    CountedMutex& lock = MutexIn(storage_);
    const std::thread::id self = std::this_thread::get_id();
    if (lock.owner.load(std::memory_order_relaxed) != self) {
        if (!lock.mutex.try_lock()) return false;
        lock.owner.store(self, std::memory_order_relaxed);
    }
    ++lock.depth;
    return true;
}

void RecursiveLock::Leave() {
    CountedMutex& lock = MutexIn(storage_);
    if (--lock.depth > 0) return;
    // Cleared while the mutex is still held, so the next owner never sees a stale id.
    lock.owner.store(std::thread::id(), std::memory_order_relaxed);
    lock.mutex.unlock();
}

int RecursiveLock::LeaveEntirely() {
    CountedMutex& lock = MutexIn(storage_);
    if (lock.owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return 0;
    const int times = lock.depth;
    // Forcing depth to 1 makes Leave unlock at once; with depth 3 this returns 3. A non-owner gets
    // 0, which EnterAgain ignores.
    lock.depth = 1;
    Leave();
    return times;
}

void RecursiveLock::EnterAgain(int times) {
    if (times <= 0) return;
    Enter();
    // Enter leaves depth at 1 after locking; it is then raised to the saved count.
    MutexIn(storage_).depth = times;
}
