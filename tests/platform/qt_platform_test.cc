// The Qt platform against real sockets on 127.0.0.1 and a running event loop.

#include "platform/qt/qt_platform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>
#include <string>

#include "platform/recording_events.h"
#include "support/fixture_server_process.h"

namespace snaphound::testing {
namespace {

// htonl puts the loopback address in network byte order; connect_socket is handed that value as it
// is.
const std::uint32_t LOOPBACK = htonl(INADDR_LOOPBACK);

// Runs the event loop until `done` holds. The deadline only keeps a broken
// build from hanging the suite; nothing is measured against it.
bool pump_until(const std::function<bool()>& done) {
    // Each round waits up to 50 ms for events. The last done() call reports whether the condition
    // came true; it is false only when the 20-second deadline passed first.
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

// A blocking listener on 127.0.0.1 at a port the system picks.
class Listener {
public:
    // The zeroed sockaddr_in has port 0, so bind lets the system choose a port, and getsockname
    // reads the chosen one back. If either call fails, port_ stays 0.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = LOOPBACK;
        socklen_t length = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
            port_ = ntohs(a.sin_port);
        }
    }
    ~Listener() { close_listener(); }

    // Backlog of 4 pending connections.
    bool listen() { return ::listen(fd_, 4) == 0; }
    void close_listener() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // Blocking accept. Tests call it only after the platform has reported the connection, so a
    // pending one is already waiting.
    int accept() { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }
    std::uint16_t port() const { return port_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

class QtPlatformTest : public ::testing::Test {
protected:
    void SetUp() override { platform.set_events(&events); }

    QtPlatform platform;
    RecordingEvents events;
};

TEST_F(QtPlatformTest, LookupGivesTheFirstIpv4AddressPerSlot) {
    ASSERT_TRUE(platform.start_lookup(3, "localhost"));
    ASSERT_TRUE(platform.start_lookup(4, "127.0.0.1"));
    EXPECT_TRUE(events.events.empty()) << "completions come through the loop";
    ASSERT_TRUE(pump_until([&] { return events.events.size() >= 2; }));
    EXPECT_EQ(events.count("lookup 3 127.0.0.1 0"), 1);
    EXPECT_EQ(events.count("lookup 4 127.0.0.1 0"), 1);
    EXPECT_FALSE(platform.start_lookup(5, ""));
}

TEST_F(QtPlatformTest, CancelledLookupIsNeverReported) {
    ASSERT_TRUE(platform.start_lookup(0, "localhost"));
    platform.cancel_lookup(0);
    ASSERT_TRUE(platform.start_lookup(1, "localhost"));
    ASSERT_TRUE(pump_until([&] { return events.count("lookup 1 127.0.0.1 0") == 1; }));
    // The wake gives the loop a further pass. The count of two shows that only slot 1's answer and
    // the wake arrived, never one for cancelled slot 0.
    platform.post_wake();
    ASSERT_TRUE(pump_until([&] { return events.count("wake") == 1; }));
    EXPECT_EQ(events.events.size(), 2u);
}

TEST_F(QtPlatformTest, ConnectToARefusedPortFailsWith10061) {
    const int nobody = unused_loopback_port();
    ASSERT_NE(nobody, 0);
    int error = -1;
    const int s = platform.create_socket(error);
    ASSERT_GT(s, 0);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(platform.watch_connect(s), 0);
    // The connect may be refused before connect_socket returns or reported later through a connect
    // event; both outcomes are accepted.
    const int started = platform.connect_socket(s, LOOPBACK, static_cast<std::uint16_t>(nobody));
    if (started == ERROR_WOULD_BLOCK) {
        ASSERT_TRUE(pump_until([&] { return !events.events.empty(); }));
        EXPECT_EQ(events.events[0], "connect " + std::to_string(s) + " 10061");
    } else {
        EXPECT_EQ(started, ERROR_REFUSED);  // refused before connect_socket() returned
    }
    platform.close_socket(s);
}

TEST_F(QtPlatformTest, ConnectSendReceiveAndOrderlyClose) {
    Listener server;
    ASSERT_TRUE(server.listen());
    int error = -1;
    const int s = platform.create_socket(error);
    ASSERT_GT(s, 0);
    const std::string tag = std::to_string(s);

    ASSERT_EQ(platform.watch_connect(s), 0);
    const int started = platform.connect_socket(s, LOOPBACK, server.port());
    // A non-blocking connect on loopback may finish at once (0) or later (ERROR_WOULD_BLOCK).
    ASSERT_TRUE(started == 0 || started == ERROR_WOULD_BLOCK) << started;
    ASSERT_TRUE(pump_until([&] { return events.count("connect " + tag + " 0") == 1; }));
    const int peer = server.accept();
    ASSERT_GE(peer, 0);

    ASSERT_EQ(platform.watch_readable(s), 0);
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    IoResult sent = platform.send_all(s, request);
    EXPECT_EQ(sent.error, 0);
    EXPECT_EQ(sent.count, static_cast<long>(request.size()));
    char got[64] = {};
    // MSG_WAITALL waits for all 18 bytes, showing send_all delivered the whole request.
    ASSERT_EQ(::recv(peer, got, request.size(), MSG_WAITALL), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(std::string(got, request.size()), request);

    char buffer[16];
    // The reply has not been sent yet, so there is nothing to read.
    IoResult early = platform.receive(s, buffer, sizeof buffer);
    EXPECT_EQ(early.count, -1);
    EXPECT_EQ(early.error, ERROR_WOULD_BLOCK);

    // Read four bytes per event: each read lets the next event come while
    // bytes remain, and the peer's close shows as a read of 0.
    std::string body;
    bool closed = false;
    const std::string readable = "readable " + tag + " 0";
    // closed ignores events after close_socket. ERROR_WOULD_BLOCK skips readable events that find
    // no data. The 4-byte peek must match the 4-byte receive byte for byte, showing peek consumes
    // nothing. Worked example: the 24-byte reply takes six reads of 4 before the 0 read.
    events.on_event = [&](const std::string& line) {
        if (line != readable || closed) {
            return;
        }
        char first[4];
        IoResult peeked = platform.peek(s, first, sizeof first);
        IoResult r = platform.receive(s, buffer, 4);
        if (r.error == ERROR_WOULD_BLOCK) {
            return;
        }
        ASSERT_EQ(r.error, 0);
        EXPECT_EQ(peeked.count, r.count);
        EXPECT_EQ(std::string(first, peeked.count), std::string(buffer, r.count));
        if (r.count == 0) {
            closed = true;
            platform.close_socket(s);
        }
        body.append(buffer, static_cast<std::size_t>(r.count));
    };
    const std::string reply = "HTTP/1.0 200 OK\r\n\r\nboats";
    ASSERT_EQ(::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(reply.size()));
    ::close(peer);
    // The peer closes right after sending, so the 0 read can only come after all 24 bytes.
    ASSERT_TRUE(pump_until([&] { return closed; }));
    EXPECT_EQ(body, reply);
    EXPECT_EQ(platform.receive(s, buffer, 1).error, ERROR_NOT_SOCKET) << "handle is gone";
    EXPECT_EQ(platform.watch_readable(s), ERROR_NOT_SOCKET);
}

TEST_F(QtPlatformTest, ResetConnectionGivesErrorsNotSignals) {
    Listener server;
    ASSERT_TRUE(server.listen());
    int error = -1;
    const int s = platform.create_socket(error);
    ASSERT_GT(s, 0);
    ASSERT_EQ(platform.watch_connect(s), 0);
    platform.connect_socket(s, LOOPBACK, server.port());
    // The first event is the connect report.
    ASSERT_TRUE(pump_until([&] { return !events.events.empty(); }));
    const int peer = server.accept();
    ASSERT_GE(peer, 0);

    // The server resets the connection (linger 0), as a crashed one would.
    linger abort_on_close{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    ::close(peer);
    // The reset arrives as a readable event, so the test waits for a second event before reading.
    ASSERT_EQ(platform.watch_readable(s), 0);
    ASSERT_TRUE(pump_until([&] { return events.events.size() >= 2; }));
    char buffer[8];
    EXPECT_EQ(platform.receive(s, buffer, sizeof buffer).error, 10054);
    // Writing to it must not raise SIGPIPE, which would end the program.
    IoResult sent = platform.send_all(s, "GET / HTTP/1.0\r\n\r\n");
    // After the reset, send_all returns -1 with 10054. Reaching these checks shows the process was
    // not ended by SIGPIPE.
    EXPECT_EQ(sent.count, -1);
    EXPECT_EQ(sent.error, 10054);
    platform.close_socket(s);

    // A descriptor the platform did not create is never closed by it.
    platform.close_socket(server.fd());
    // F_GETFD succeeds only on an open descriptor, so the listener's descriptor survived
    // close_socket.
    EXPECT_NE(::fcntl(server.fd(), F_GETFD), -1);
}

TEST_F(QtPlatformTest, FetchesTheSamplePageFromTheFixtureServer) {
    FixtureServerProcess server;
    // A port of 0 means the fixture server gave no port, and the test stops there.
    ASSERT_NE(server.port(), 0);
    int error = -1;
    const int s = platform.create_socket(error);
    ASSERT_GT(s, 0);
    ASSERT_EQ(platform.watch_connect(s), 0);
    platform.connect_socket(s, LOOPBACK, static_cast<std::uint16_t>(server.port()));
    ASSERT_TRUE(pump_until([&] { return !events.events.empty(); }));
    ASSERT_EQ(events.events[0], "connect " + std::to_string(s) + " 0");
    ASSERT_EQ(platform.watch_readable(s), 0);
    ASSERT_FALSE(platform.send_all(s, "GET /index.htm HTTP/1.0\r\n\r\n").failed());

    // Read as the Hounds do: at most 228 bytes per readable event.
    std::string response;
    bool closed = false;
    // The handler ignores the event text and reads up to 228 bytes. A read of 0 with no error
    // marks the close. Errors, ERROR_WOULD_BLOCK included, are skipped.
    events.on_event = [&](const std::string&) {
        char chunk[228];
        IoResult r = platform.receive(s, chunk, sizeof chunk);
        if (r.error == 0 && r.count == 0) {
            closed = true;
            platform.close_socket(s);
        } else if (r.error == 0) {
            response.append(chunk, static_cast<std::size_t>(r.count));
        }
    };
    ASSERT_TRUE(pump_until([&] { return closed; }));
    // rfind from position 0 can only match at the start, so this checks the response begins with
    // the status line.
    EXPECT_EQ(response.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    // The title is matched with its raw "&amp;", since the platform passes bytes through
    // unchanged.
    EXPECT_NE(response.find("<TITLE>Sailing Boats &amp; Harbours</TITLE>"), std::string::npos);
    EXPECT_NE(response.find("</HTML>"), std::string::npos);
}

TEST_F(QtPlatformTest, TimersTickUntilStopped) {
    EXPECT_FALSE(platform.timer_running(1102));
    platform.start_timer(1102, 1);
    platform.start_timer(1434, 60000);
    EXPECT_TRUE(platform.timer_running(1102));
    // The 1 ms timer must tick at least three times, while the 60,000 ms one never ticks during
    // the test.
    ASSERT_TRUE(pump_until([&] { return events.count("timer 1102") >= 3; }));
    platform.stop_timer(1102);
    EXPECT_FALSE(platform.timer_running(1102));
    EXPECT_TRUE(platform.timer_running(1434));
    EXPECT_EQ(events.count("timer 1434"), 0);

    // A restarted timer ticks again.
    const int before = events.count("timer 1102");
    // Starting a stopped timer again makes it tick again.
    platform.start_timer(1102, 1);
    ASSERT_TRUE(pump_until([&] { return events.count("timer 1102") > before; }));
    platform.stop_timer(1102);
    platform.stop_timer(1434);
}

TEST_F(QtPlatformTest, WakesAndPostedTicksAreQueuedInOrder) {
    bool reposted = false;
    events.on_event = [&](const std::string& line) {
        if (line == "wake" && !reposted) {
            reposted = true;
            platform.post_wake();
            platform.post_timer(7);
        }
    };
    // The wake and timer 7 posted from the first wake's handler go behind the already queued timer
    // 1434 and wake, giving the order below.
    platform.post_wake();
    platform.post_timer(1434);
    platform.post_wake();
    EXPECT_TRUE(events.events.empty()) << "nothing runs inside the posting call";
    ASSERT_TRUE(pump_until([&] { return events.events.size() >= 5; }));
    const std::vector<std::string> expected{"wake", "timer 1434", "wake", "wake", "timer 7"};
    EXPECT_EQ(events.events, expected);
}

}  // namespace
}  // namespace snaphound::testing

// InitGoogleTest strips its own flags from argc and argv before QCoreApplication sees them. The
// application object lives through RUN_ALL_TESTS because pump_until calls processEvents.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
