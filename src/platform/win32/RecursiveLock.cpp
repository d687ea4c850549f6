#include "platform/RecursiveLock.h"

#include <windows.h>

#include <new>

static_assert(sizeof(CRITICAL_SECTION) <= 64);

namespace {
CRITICAL_SECTION* SectionIn(unsigned char* storage) {
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}
}  // namespace

RecursiveLock::RecursiveLock() { InitializeCriticalSection(new (storage_) CRITICAL_SECTION); }
RecursiveLock::~RecursiveLock() { DeleteCriticalSection(SectionIn(storage_)); }
void RecursiveLock::Enter() { EnterCriticalSection(SectionIn(storage_)); }
void RecursiveLock::Leave() { LeaveCriticalSection(SectionIn(storage_)); }
