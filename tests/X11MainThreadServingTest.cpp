// The X11 editor served on the host's main thread, without a display (a pipe stands in for
// the editor's connection): what it asks of the host, and when it serves.
#include "platform/x11/MainThreadServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace platform;
using namespace platform::x11;

namespace {

class FakeHost final : public HostMainThread {
public:
    FakeHost(bool offersFd, bool offersTimer) : offersFd_(offersFd), offersTimer_(offersTimer) {}

    bool Watch(int fd) override {
        if (!offersFd_) return false;
        watched = fd;
        return true;
    }
    void StopWatching(int fd) override {
        if (fd == watched) watched = -1;
    }
    bool StartTimer(int periodMs) override {
        if (!offersTimer_) return false;
        timerPeriodMs = periodMs;
        return true;
    }
    void StopTimer() override { timerPeriodMs = 0; }
    void RequestCall() override { ++calls; }

    // Waits up to 2 s for the calls asked for to reach `count`.
    bool CallsReach(int count) const {
        for (int i = 0; i < 200 && calls < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return calls >= count;
    }

    int watched = -1;
    int timerPeriodMs = 0;
    std::atomic<int> calls{0};

private:
    bool offersFd_;
    bool offersTimer_;
};

struct Connection {
    int ends[2] = {-1, -1};
    Connection() { EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0); }
    ~Connection() {
        close(ends[0]);
        close(ends[1]);
    }
    void Send() { EXPECT_EQ(write(ends[1], "x", 1), 1); }
    void Drain() {
        char bytes[16];
        while (read(ends[0], bytes, sizeof bytes) > 0) {
        }
    }
};

}  // namespace

TEST(X11MainThreadServing, AHostWithFdAndTimerSupportServesFromItsLoop) {
    FakeHost host(true, true);
    Connection connection;
    MainThreadServer server;
    server.UseHost(&host);
    std::vector<bool> served;  // each serving's timerDue
    ASSERT_TRUE(server.Start(connection.ends[0], 200, [&](bool timerDue) { served.push_back(timerDue); }));
    EXPECT_EQ(host.watched, connection.ends[0]);
    EXPECT_EQ(host.timerPeriodMs, 200);

    server.Reported(HostReport::kTimer);
    server.Reported(HostReport::kReadable);
    server.Reported(HostReport::kCall);  // the plugin's own callbacks are not the editor's
    EXPECT_EQ(served, (std::vector<bool>{true, false}));
    // A host whose timer runs late: input brings the overdue tick with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(210));
    server.Reported(HostReport::kReadable);
    EXPECT_EQ(served, (std::vector<bool>{true, false, true}));

    server.Stop();
    EXPECT_EQ(host.watched, -1);
    EXPECT_EQ(host.timerPeriodMs, 0);
    server.Reported(HostReport::kTimer);
    EXPECT_EQ(served.size(), 3u);
    EXPECT_FALSE(server.WaitForInput(-1, 0));
    EXPECT_EQ(host.calls, 0);
}

// A host that watches the descriptor but has no timers is served through callbacks, and its
// registration is given back.
TEST(X11MainThreadServing, AHostWithoutThemIsAskedForOneCallbackPerServing) {
    FakeHost host(true, false);
    Connection connection;
    MainThreadServer server;
    server.UseHost(&host);
    int servings = 0;
    bool readsConnection = false;
    ASSERT_TRUE(server.Start(connection.ends[0], 10000, [&](bool) {
        ++servings;
        if (readsConnection) connection.Drain();
    }));
    EXPECT_EQ(host.watched, -1);

    server.Reported(HostReport::kCall);  // nothing was asked for yet
    EXPECT_EQ(servings, 0);
    connection.Send();
    ASSERT_TRUE(host.CallsReach(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(host.calls, 1) << "asked again before the main thread served";
    server.Reported(HostReport::kCall);
    EXPECT_EQ(servings, 1);
    // The connection is still readable: the watch asks again once served.
    ASSERT_TRUE(host.CallsReach(2));
    readsConnection = true;
    server.Reported(HostReport::kCall);
    EXPECT_EQ(servings, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(host.calls, 2) << "asked with nothing to serve";

    server.Stop();
    connection.Send();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Reported(HostReport::kCall);
    EXPECT_EQ(host.calls, 2);
    EXPECT_EQ(servings, 2);
}

TEST(X11MainThreadServing, TheWatchAsksForEveryTick) {
    FakeHost host(false, false);
    Connection connection;
    MainThreadServer server;
    server.UseHost(&host);
    std::vector<bool> served;
    ASSERT_TRUE(server.Start(connection.ends[0], 20, [&](bool timerDue) { served.push_back(timerDue); }));
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_TRUE(host.CallsReach(tick));
        server.Reported(HostReport::kCall);
    }
    EXPECT_EQ(served, (std::vector<bool>{true, true, true}));
    server.Stop();
}
