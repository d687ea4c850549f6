#include "platform/RecursiveLock.h"

#include <mutex>
#include <new>

static_assert(sizeof(std::recursive_mutex) <= 64);

namespace {
std::recursive_mutex& MutexIn(unsigned char* storage) {
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(storage));
}
}  // namespace

RecursiveLock::RecursiveLock() { new (storage_) std::recursive_mutex(); }
RecursiveLock::~RecursiveLock() { MutexIn(storage_).~recursive_mutex(); }
void RecursiveLock::Enter() { MutexIn(storage_).lock(); }
void RecursiveLock::Leave() { MutexIn(storage_).unlock(); }
