/*
 * Exercises FakePlatform, the scripted platform the engine tests drive. Every event it produces is
 * queued and reaches the RecordingEvents sink only when the test calls pump() or advance(). Each
 * event arrives as a text line such as "readable 3 0". Tests play the network's part with
 * finish_lookup, finish_connect, arrive and close_by_peer, and set fields such as
 * next_create_error to make engine calls fail. Each engine call is also logged by name in calls,
 * which later assertions read.
 */
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recording_events.h"

namespace snaphound::testing {
namespace {

using Lines = std::vector<std::string>;

class FakePlatformTest : public ::testing::Test {
protected:
    // The sink is attached in SetUp so it is in place before any test posts.
    void SetUp() override { platform.set_events(&events); }

    FakePlatform platform;
    RecordingEvents events;
};

TEST_F(FakePlatformTest, QueuedEventsWaitForPumpAndKeepTheirOrder) {
    platform.post_wake();
    platform.post_timer(1434);
    platform.post_wake();
    EXPECT_TRUE(events.events.empty());

    // A wake posted while a wake is handled goes behind what is queued.
    bool reposted = false;
    events.on_event = [&](const std::string& line) {
        if (line == "wake" && !reposted) {
            reposted = true;
            platform.post_wake();
            EXPECT_EQ(events.events.size(), 1u);  // not run inside post_wake()
        }
    };
    // pump() returns the number of events delivered. That count includes the wake queued while it
    // ran, so events posted by handlers are drained in the same call.
    EXPECT_EQ(platform.pump(), 4);
    EXPECT_EQ(events.events, (Lines{"wake", "timer 1434", "wake", "wake"}));
    EXPECT_EQ(platform.queued(), 0u);
}

TEST_F(FakePlatformTest, ScriptedTransferReadsInPacedPiecesUntilTheClose) {
    // Slot 2's lookup is held in lookups until answered. The answer arrives as "lookup <slot>
    // <address> <error>", and the slot is cleared once it is delivered.
    ASSERT_TRUE(platform.start_lookup(2, "boats.example"));
    EXPECT_EQ(platform.lookups.at(2), "boats.example");
    ASSERT_TRUE(platform.finish_lookup(2, ipv4("10.1.2.3")));
    platform.pump();
    EXPECT_EQ(events.events.back(), "lookup 2 10.1.2.3 0");
    EXPECT_TRUE(platform.lookups.empty());

    int error = -1;
    // This is the first socket created, and the calls log shows it as handle 3.
    const int s = platform.create_socket(error);
    ASSERT_GT(s, 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(platform.connect_socket(s, ipv4("10.1.2.3"), 8080), ERROR_WOULD_BLOCK);
    EXPECT_EQ(platform.watch_connect(s), 0);
    EXPECT_TRUE(platform.finish_connect(s, 0));
    platform.pump();
    EXPECT_EQ(events.events.back(), "connect " + std::to_string(s) + " 0");
    EXPECT_FALSE(platform.finish_connect(s, 0)) << "a connect is reported once";

    EXPECT_EQ(platform.watch_readable(s), 0);
    EXPECT_EQ(platform.send_all(s, "GET / HTTP/1.0\r\n\r\n").count, 18);
    EXPECT_EQ(platform.sockets.at(s).sent, "GET / HTTP/1.0\r\n\r\n");

    char buffer[8];
    // Before any arrive(), receive gives -1 with ERROR_WOULD_BLOCK.
    IoResult nothing = platform.receive(s, buffer, sizeof buffer);
    EXPECT_EQ(nothing.count, -1);
    EXPECT_EQ(nothing.error, ERROR_WOULD_BLOCK);

    // One event per read while bytes remain; the close is reported as 0 bytes.
    std::string got;
    int reads = 0;
    const std::string readable = "readable " + std::to_string(s) + " 0";
    // Each readable event peeks 3 bytes and then receives up to 5. Worked example: the 17 bytes
    // come as reads of 5, 5, 5 and 2, then a read of 0 for the close, 5 reads in all.
    events.on_event = [&](const std::string& line) {
        if (line != readable) {
            return;
        }
        IoResult peeked = platform.peek(s, buffer, 3);
        IoResult r = platform.receive(s, buffer, 5);
        ASSERT_FALSE(r.failed());
        // A peek returns the same count as a receive capped at 3, so it gives 2 on the 2-byte read
        // and 0 at the close.
        EXPECT_EQ(peeked.count, std::min<long>(3, r.count));
        got.append(buffer, static_cast<std::size_t>(r.count));
        ++reads;
        if (r.count == 0) {
            platform.close_socket(s);  // a closed socket stays readable until then
        }
    };
    platform.arrive(s, "HTTP/1.0 ");
    platform.arrive(s, "200 OK\r\n");
    platform.close_by_peer(s);
    platform.pump();
    EXPECT_EQ(got, "HTTP/1.0 200 OK\r\n");
    EXPECT_EQ(reads, 5);  // 5 + 5 + 5 + 2 bytes, then the close

    EXPECT_FALSE(platform.sockets.at(s).open);
    // After close_socket, the socket is marked not open. A later receive gives ERROR_NOT_SOCKET
    // and is still logged in calls.
    EXPECT_EQ(platform.receive(s, buffer, 1).error, ERROR_NOT_SOCKET);
    const Lines expected_start{"start_lookup 2 boats.example",
                               "create_socket 3",
                               "connect_socket 3 10.1.2.3:8080",
                               "watch_connect 3",
                               "watch_readable 3",
                               "send_all 3 18"};
    EXPECT_EQ(Lines(platform.calls.begin(), platform.calls.begin() + 6), expected_start);
    EXPECT_EQ(platform.calls.back(), "receive 3 1");
}

// Every queued answer and watch is withdrawn before pump. unwatch drops the socket's connect and
// readable events, and cancel_lookup drops slot 0's answer. finish_lookup on slot 0 then returns
// false because that slot has no lookup left.
TEST_F(FakePlatformTest, NothingArrivesForAnUnwatchedSocketOrACancelledLookup) {
    int error = 0;
    const int s = platform.create_socket(error);
    platform.watch_connect(s);
    platform.watch_readable(s);
    platform.finish_connect(s, ERROR_REFUSED);
    platform.arrive(s, "late bytes");
    ASSERT_TRUE(platform.start_lookup(0, "a.example"));
    ASSERT_TRUE(platform.finish_lookup(0, ipv4("10.0.0.1")));
    ASSERT_TRUE(platform.start_lookup(1, "b.example"));
    ASSERT_TRUE(platform.finish_lookup(1, ipv4("10.0.0.2")));
    // A newer lookup for slot 1 replaces the one whose answer is queued.
    ASSERT_TRUE(platform.start_lookup(1, "c.example"));
    platform.cancel_lookup(0);
    platform.unwatch(s);

    platform.pump();
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(platform.lookups.at(1), "c.example");
    EXPECT_FALSE(platform.finish_lookup(0, 0, ERROR_HOST_NOT_FOUND));
}

TEST_F(FakePlatformTest, ScriptedFailuresAnswerTheEngineCalls) {
    platform.next_create_error = 10024;
    int error = 0;
    // next_create_error applies to one call only: create_socket returns 0 with the error set, and
    // the next call gets a handle.
    EXPECT_EQ(platform.create_socket(error), 0);
    EXPECT_EQ(error, 10024);
    const int s = platform.create_socket(error);  // once only
    EXPECT_GT(s, 0);

    platform.connect_result = ERROR_REFUSED;
    platform.watch_connect_error = 10022;
    platform.send_error = 10054;
    EXPECT_EQ(platform.connect_socket(s, ipv4("127.0.0.1"), 80), ERROR_REFUSED);
    EXPECT_EQ(platform.watch_connect(s), 10022);
    EXPECT_EQ(platform.send_all(s, "x").error, 10054);

    platform.watch_readable(s);
    // fail_read queues a readable event carrying 0 and makes the next receive fail with 10054.
    // readable_error queues an event carrying 10053. After the scripted failure, receive goes back
    // to ERROR_WOULD_BLOCK.
    platform.fail_read(s, 10054);
    platform.readable_error(s, 10053);
    platform.pump();
    EXPECT_EQ(events.events, (Lines{"readable 3 0", "readable 3 10053"}));
    char c;
    EXPECT_EQ(platform.receive(s, &c, 1).error, 10054);
    EXPECT_EQ(platform.receive(s, &c, 1).error, ERROR_WOULD_BLOCK);

    platform.lookups_fail_to_start = true;
    // With lookups_fail_to_start set, start_lookup refuses. finish_lookup on that slot is false
    // because nothing was started.
    EXPECT_FALSE(platform.start_lookup(0, "boats.example"));
    EXPECT_FALSE(platform.finish_lookup(0, 0));
}

// Worked example: 1102 ticks every 40 ms and 1434 every 100 ms. advance(130) fires 1102 at 40 and
// 80, then 1434 at 100, whose handler stops 1102, so 120 never fires. advance(70) reaches 200 and
// gives 1434 its second tick, while 1102 stays at two.
TEST_F(FakePlatformTest, AdvanceTicksRunningTimersInTimeOrder) {
    platform.start_timer(1434, 100);
    platform.start_timer(1102, 40);
    // A timer stopped from a tick handler ticks no more.
    events.on_event = [&](const std::string& line) {
        if (line == "timer 1434") {
            platform.stop_timer(1102);
        }
    };
    platform.advance(130);
    EXPECT_EQ(events.events, (Lines{"timer 1102", "timer 1102", "timer 1434"}));
    EXPECT_FALSE(platform.timer_running(1102));
    EXPECT_TRUE(platform.timer_running(1434));
    EXPECT_EQ(platform.now_ms(), 130);

    platform.advance(70);
    EXPECT_EQ(events.count("timer 1434"), 2);
    EXPECT_EQ(events.count("timer 1102"), 2);
}

}  // namespace
}  // namespace snaphound::testing
