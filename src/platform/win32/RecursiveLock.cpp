/*
 * Wraps a Win32 critical section, built in place in the class's byte storage, as a lock that the
 * same thread may enter again. LeaveEntirely and EnterAgain let a thread give up every level it
 * holds and later take the same count back.
 */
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
bool RecursiveLock::TryEnter() { return TryEnterCriticalSection(SectionIn(storage_)) != 0; }
void RecursiveLock::Leave() { LeaveCriticalSection(SectionIn(storage_)); }

int RecursiveLock::LeaveEntirely() {
    CRITICAL_SECTION* section = SectionIn(storage_);
    int times = 0;
    // Leaves once per level while the section names this thread as its owner. A thread holding it
    // three times gets 3 back, and EnterAgain(3) restores that.
    while (HandleToULong(section->OwningThread) == GetCurrentThreadId()) {
        LeaveCriticalSection(section);
        ++times;
    }
    return times;
}

void RecursiveLock::EnterAgain(int times) {
    for (int i = 0; i < times; ++i) Enter();
}
