#pragma once

// Counts the allocations made on the calling thread while it lives. A test executable that
// uses it links AllocationCounter.cpp, which replaces the global operator new and delete.
class AllocationCounter {
public:
    // `countsNow`, when given, is asked at each allocation whether it counts (false inside a
    // host's own callback, for example).
    explicit AllocationCounter(bool (*countsNow)() = nullptr);
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long Count() const;
};
