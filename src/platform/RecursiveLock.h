#pragma once

// A recursive lock that the owning thread may enter again. Backed by a critical section on
// Windows and a recursive mutex elsewhere; the storage lives inside the object so that
// entering and leaving never allocate.
class RecursiveLock {
public:
    RecursiveLock();
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    // Any thread. Enter waits while another thread holds the lock; TryEnter never waits and
    // is true when the lock is now held (once more) by the calling thread.
    void Enter();
    bool TryEnter();
    void Leave();
    // The owning thread lets the lock go however often it entered it, so that another thread
    // can take it while the owner waits; returns that count for EnterAgain.
    int LeaveEntirely();
    // Takes the lock back `times` over (the count LeaveEntirely returned).
    void EnterAgain(int times);

private:
    alignas(8) unsigned char storage_[64];
};

// Holds a RecursiveLock for the lifetime of a scope.
class LockGuard {
public:
    explicit LockGuard(RecursiveLock& lock) : lock_(lock) { lock_.Enter(); }
    ~LockGuard() { lock_.Leave(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    RecursiveLock& lock_;
};
