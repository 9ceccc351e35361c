// Host lookup and connect: where a Hound connects, and every way it fails.

#include "engine/connection.h"

#include <gtest/gtest.h>

#include <string>

#include "hunt_fixture.h"

namespace snaphound {
namespace {

using testing::ipv4;

using Connection = testing::HuntFixture;

// Each row uses its own project file, so the link list starts empty. The rows expect the port to
// come from ":digits" even inside the path ("/cgi/a:99/b" connects to port 99). A colon followed
// by letters leaves port 80, and "user:pw@" is never taken as the host.
TEST_F(Connection, EachAddressIsLookedUpAndConnectedAtItsOwnHostAndPort) {
    struct Case {
        const char* url;
        const char* looked_up;  // empty: no lookup
        const char* connected;
    } cases[] = {
        {"http://www.sail.test/boats.htm", "www.sail.test", "127.0.0.1:80"},
        {"http://www.sail.test:8081/boats.htm", "www.sail.test", "127.0.0.1:8081"},
        {"http://user:pw@www.sail.test/boats.htm", "www.sail.test", "127.0.0.1:80"},
        {"http://www.sail.test/cgi/a:99/b", "www.sail.test", "127.0.0.1:99"},
        {"http://www.sail.test/cgi/a:b", "www.sail.test", "127.0.0.1:80"},
        {"http://127.0.0.1:8082/boats.htm", "", "127.0.0.1:8082"},
    };
    int row = 0;
    for (const Case& c : cases) {
        // The row counter gives each case its own file name; row 2, for example, uses
        // "hosts2.hnt".
        fresh_project("hosts" + std::to_string(++row) + ".hnt");
        add_link(c.url);
        // Clearing the call log first keeps a connect call left over from an earlier row from
        // satisfying called().
        platform.calls.clear();
        start();
        const std::string looked_up = c.looked_up;
        if (looked_up.empty()) {
            EXPECT_TRUE(platform.lookups.empty()) << c.url;
        } else {
            EXPECT_EQ(platform.lookups[0], looked_up) << c.url;
            ASSERT_TRUE(platform.finish_lookup(0, ipv4("127.0.0.1")));
            platform.pump();
        }
        // The expected call names whatever socket the Hound holds now, so the row does not depend
        // on socket numbering.
        const std::string connect_call =
            "connect_socket " + std::to_string(socket_of(0)) + " " + c.connected;
        EXPECT_TRUE(called(connect_call)) << c.url;
        // The state is still Resolved because finish_connect is never called; the connect is only
        // pending.
        EXPECT_EQ(hound(0).state, HoundState::Resolved) << c.url;
        // fresh_project needs a stopped hunt, so each row ends the hunt before the next row
        // starts.
        stop_hunt(app);
    }
}

// With a proxy set, the connect goes to the proxy's host and port instead of the URL's. The
// request line carries the full URL, with the "#top" fragment dropped.
TEST_F(Connection, WithAProxyEveryHoundContactsTheProxy) {
    app.settings.proxy = "127.0.0.1";
    app.settings.port = 3128;
    add_link("http://www.sail.test:8081/boats.htm#top");
    start();
    EXPECT_EQ(status(0), " Contacting Proxy -> 127.0.0.1");
    // The literal 3 relies on the fake platform handing this Hound socket 3, as later tests also
    // assume.
    EXPECT_TRUE(called("connect_socket 3 127.0.0.1:3128"));
    ASSERT_TRUE(platform.finish_connect(socket_of(0)));
    platform.pump();
    EXPECT_TRUE(
        socket_state(0).sent.starts_with("GET http://www.sail.test:8081/boats.htm HTTP/1.0\r\n"));
}

// The host holds percent sequences, and the expected status repeats them unchanged, with "%25"
// left undecoded.
TEST_F(Connection, AHostNameWithAPercentSignShowsAsItStands) {
    add_link("http://a%25s%n.test/");
    start();
    EXPECT_EQ(status(0), " Contacting a%25s%n.test");
}

// Calls start_lookup directly, so the slot is first given what a started Hound would hold: a link,
// a socket and the Busy state. The 70-character title is cut in place to 50 before the host is
// looked up.
TEST_F(Connection, ALongTitleIsCutTo50Characters) {
    auto link = std::make_unique<LinkRecord>();
    link->title = std::string(70, 't');
    link->url = "http://www.sail.test/";
    hound(0).link = std::move(link);
    int error = 0;
    hound(0).socket = platform.create_socket(error);
    hound(0).state = HoundState::Busy;
    start_lookup(app, 0);
    EXPECT_EQ(hound(0).link->title, std::string(50, 't'));
    EXPECT_EQ(platform.lookups[0], "www.sail.test");
}

TEST_F(Connection, AFailedLookupMarksTheLinkBad) {
    const std::int64_t offset = add_link("http://nowhere.test/");
    start();
    ASSERT_TRUE(platform.finish_lookup(0, 0, ERROR_HOST_NOT_FOUND));
    platform.pump();
    EXPECT_EQ(status(0), " Host Not Found");
    // A host-not-found answer sets both the host-not-found bit and the bad bit on the stored line,
    // and counts one bad link.
    EXPECT_EQ(line_at(offset).status, STATUS_HOST_NOT_FOUND | STATUS_BAD);
    EXPECT_EQ(app.counters.badLinks, 1);
}

// With lookups refused by the fake, the Hound falls back to Idle with its socket released as 0.
// The status keeps the "Contacting" text, and the stored line stays at status 0.
TEST_F(Connection, ALookupThatCannotStartFreesTheHoundWithoutAWord) {
    const std::int64_t offset = add_link("http://www.sail.test/");
    platform.lookups_fail_to_start = true;
    start();
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    EXPECT_EQ(hound(0).socket, 0);
    EXPECT_EQ(status(0), " Contacting www.sail.test");
    EXPECT_EQ(line_at(offset).status, 0u);
}

TEST_F(Connection, AnAnswerForAnAbandonedLookupIsIgnored) {
    add_link("http://slow.test/");
    start();
    // The answer is queued, but close_slot runs before pump delivers it, so the delivered answer
    // must not lead to a connect.
    ASSERT_TRUE(platform.finish_lookup(0, ipv4("127.0.0.1")));
    close_slot(app, 0);
    platform.pump();
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    EXPECT_FALSE(called("connect_socket 3 127.0.0.1:80"));
}

TEST_F(Connection, ADottedAddressThatDoesNotParseLeavesTheLinkUnmarked) {
    const std::int64_t offset = add_link("http://1.2.3/");
    start();
    EXPECT_EQ(status(0), " Address translation error");
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    EXPECT_EQ(line_at(offset).status, 0u);
}

// A nonzero connect_result makes the connect fail at once. The file line and the bad-link count
// stay untouched, and the connect watch is removed.
TEST_F(Connection, AConnectThatFailsAtOnceFreesTheHoundUnmarked) {
    const std::int64_t offset = add_link("http://www.sail.test/a.htm");
    platform.connect_result = 10051;
    start();
    // The bit is set on the in-memory link while the lookup is still pending, so the assertion at
    // the end shows the failure path clears it.
    hound(0).link->status |= STATUS_TIMED_OUT;
    const int socket = socket_of(0);
    ASSERT_TRUE(platform.finish_lookup(0, ipv4("127.0.0.1")));
    platform.pump();
    EXPECT_EQ(status(0), " Connect Failed (http://www.sail.test/a.htm)");
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    EXPECT_EQ(hound(0).link->status & STATUS_TIMED_OUT, 0u);
    EXPECT_FALSE(platform.sockets[socket].watching_connect);
    EXPECT_EQ(line_at(offset).status, 0u);
    EXPECT_EQ(app.counters.badLinks, 0);
}

// Because watching the connect fails, the Hound stays Resolved and no connect is made. Once the
// error is cleared, ten timeout ticks bring the retry, and a completed connect then reaches
// Connected.
TEST_F(Connection, AFailedConnectWatchIsRetriedAtTheTenthTick) {
    add_link("http://www.sail.test/");
    platform.watch_connect_error = 10055;
    start();
    ASSERT_TRUE(platform.finish_lookup(0, ipv4("127.0.0.1")));
    platform.pump();
    EXPECT_EQ(status(0), " Winsock Error 10055 (3)");
    EXPECT_EQ(hound(0).state, HoundState::Resolved);
    EXPECT_FALSE(called("connect_socket 3 127.0.0.1:80"));
    platform.watch_connect_error = 0;
    time_out_ticks(10);
    EXPECT_TRUE(called("connect_socket 3 127.0.0.1:80"));
    ASSERT_TRUE(platform.finish_connect(3));
    platform.pump();
    EXPECT_EQ(hound(0).state, HoundState::Connected);
}

// A connect_result of 0 means the connect completes synchronously, so the request goes out inside
// the same step.
TEST_F(Connection, AConnectThatSucceedsAtOnceSendsTheRequestInTheSameStep) {
    add_link("http://127.0.0.1/");
    platform.connect_result = 0;
    start();
    EXPECT_EQ(hound(0).state, HoundState::Connected);
    EXPECT_FALSE(socket_state(0).sent.empty());
    // app.depth is back to 0, so the nested steps have all returned.
    EXPECT_EQ(app.depth, 0);
    // A late completion changes nothing.
    events.connect_done(socket_of(0), 0);
    EXPECT_EQ(hound(0).state, HoundState::Connected);
}

}  // namespace
}  // namespace snaphound
