// The instance lock let go entirely by a thread that holds it several times over, so that the
// editor's own thread can finish while the host's thread waits for it, and taken back after.
#include "platform/RecursiveLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(RecursiveLock, LeftEntirelyLetsAnotherThreadInAndIsTakenBackAsDeep) {
    RecursiveLock lock;
    lock.Enter();
    lock.Enter();
    lock.Enter();
    std::atomic<bool> otherGotIn{false};
    const int times = lock.LeaveEntirely();
    EXPECT_EQ(times, 3);
    std::thread other([&] {
        LockGuard guard(lock);
        otherGotIn = true;
    });
    other.join();
    EXPECT_TRUE(otherGotIn);
    lock.EnterAgain(times);
    // Held three times again: two leaves keep it, the third lets another thread in.
    lock.Leave();
    lock.Leave();
    std::atomic<bool> blocked{true};
    std::thread waiter([&] {
        LockGuard guard(lock);
        blocked = false;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(blocked) << "still held once";
    lock.Leave();
    waiter.join();
    EXPECT_FALSE(blocked);
}

TEST(RecursiveLock, LeavingEntirelyWithoutHoldingItChangesNothing) {
    RecursiveLock lock;
    EXPECT_EQ(lock.LeaveEntirely(), 0);
    lock.EnterAgain(0);
    std::thread other([&] {
        LockGuard guard(lock);
        EXPECT_EQ(lock.LeaveEntirely(), 1);
        lock.EnterAgain(1);
    });
    other.join();
}

// The audio thread only ever tries the lock: it must fail at once while another thread holds
// it, and succeed (again and again) for the thread that holds it.
TEST(RecursiveLock, TryEnterFailsAtOnceWhileAnotherThreadHoldsIt) {
    RecursiveLock lock;
    ASSERT_TRUE(lock.TryEnter());
    ASSERT_TRUE(lock.TryEnter());
    std::thread other([&] { EXPECT_FALSE(lock.TryEnter()); });
    other.join();
    lock.Leave();
    lock.Leave();
    std::thread free([&] {
        ASSERT_TRUE(lock.TryEnter());
        lock.Leave();
    });
    free.join();
}
