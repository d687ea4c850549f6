/*
 * Replaces the global allocation operators, so each plain new on any thread passes through
 * Allocate. Allocate counts an allocation while that thread holds an AllocationCounter. The
 * constructor resets the thread's count and sets the filter; the destructor stops the counting.
 * All the state is thread_local, so allocations on other threads are not counted.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local bool (*countsNow)() = nullptr;
thread_local long allocationsSeen = 0;

void* Allocate(std::size_t size) {
    // Without a filter every allocation counts; with one, only those it approves.
    if (counting && (!countsNow || countsNow())) ++allocationsSeen;
    // malloc(0) may return null, so a zero-size request asks for one byte and only a real failure
    // throws bad_alloc.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

AllocationCounter::AllocationCounter(bool (*filter)()) {
    allocationsSeen = 0;
    countsNow = filter;
    counting = true;
}

AllocationCounter::~AllocationCounter() {
    counting = false;
    countsNow = nullptr;
}

long AllocationCounter::Count() const { return allocationsSeen; }
