// The request a Hound sends, and the reading of the response.

#include "engine/transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hunt_fixture.h"
#include "support/files.h"

namespace snaphound {
namespace {

using testing::HuntFixture;
using testing::PAGE_RESPONSE;

std::string get_request(const std::string& target, const std::string& host, bool service = false) {
    std::string request = "GET " + target + " HTTP/1.0\r\nConnection: close\r\n" +
                          "User-Agent: Mozilla/4.0 [en] (Win95; I)\r\n";
    if (!host.empty())
        request += "Host: " + host + "\r\n";
    if (service)
        request += "Pragma: no-cache\r\n";
    return request + "Accept: */*\r\nAccept-Charset: iso-8859-1,*,utf-8\r\n\r\n";
}

// The rows pin down how compose_request cuts an address. A "#part" fragment is dropped. A port or
// a "user@" prefix stays in Host. A colon in the query ends the target, so "/cgi?a=b:c" is sent as
// "/cgi?a=b". Through a proxy, the target is the whole address without its fragment. A service
// address whose path starts with "POST " is sent as the raw text after the host, and a proxy puts
// the scheme and host in front of its path. Runs of blanks collapse to one.
TEST(ComposeRequest, BuildsTheRequestForEveryKindOfAddress) {
    struct Case {
        const char* url;
        const char* proxy;
        std::uint32_t kind;
        std::string expected;
    } cases[] = {
        {"http://host.test", "", KIND_PAGE, get_request("/", "host.test")},
        {"http://host.test/a/b.htm#part", "", KIND_PAGE, get_request("/a/b.htm", "host.test")},
        {"http://host.test:8080/x.htm", "", KIND_PAGE, get_request("/x.htm", "host.test:8080")},
        {"http://user@host.test/x", "", KIND_PAGE, get_request("/x", "user@host.test")},
        {"http://host.test/cgi?a=b:c", "", KIND_PAGE, get_request("/cgi?a=b", "host.test")},
        {"host.test/a.htm", "", KIND_PAGE, get_request("/", "")},
        {"http://host.test/a.htm#part", "proxy.test", KIND_PAGE,
         get_request("http://host.test/a.htm", "host.test")},
        {"http://vendor.test/news", "", KIND_SERVICE, get_request("/news", "vendor.test", true)},
        {"http://vendor.test/POST /cgi/news HTTP/1.0\r\n\r\n", "", KIND_SERVICE,
         "POST /cgi/news HTTP/1.0\r\n\r\n"},
        {"http://vendor.test/POST /cgi/news HTTP/1.0\r\n\r\n", "proxy.test", KIND_SERVICE,
         "POST http://vendor.test/cgi/news HTTP/1.0\r\n\r\n"},
        {"http://vendor.test/POST /POST   x", "", KIND_SERVICE, "POST /POST x"},
        // A page address holding "/POST" and two blanks further along.
        {"http://host.test/a/POST  b.htm", "", KIND_PAGE, get_request("/a/POST b.htm", "host.test")},
    };
    // Each row gets a new LinkRecord with only url and kind set, so nothing carries over from the
    // previous row. A failure names the url and the proxy.
    for (const Case& c : cases) {
        LinkRecord link;
        link.url = c.url;
        link.kind = c.kind;
        EXPECT_EQ(compose_request(link, c.proxy), c.expected) << c.url << " via " << c.proxy;
    }
}

using Transfer = HuntFixture;

TEST_F(Transfer, APageIsRequestedReadAndHandled) {
    // The 80 filler characters make the address 111 characters long. "Connecting to " plus the
    // address is then 125 characters, which is more than the 79 the status keeps, so the substr
    // below really cuts it.
    const std::string url = "http://www.sail.test/boats/" + std::string(80, 'p') + ".htm";
    // The returned offset locates the link's line in the hunt file, and line_at reads that line
    // back after the transfer to check its status.
    const std::int64_t offset = add_link(url, LINK_KIND_PAGE, "Boats");
    start();
    connect(0);
    LinkRecord expected_link;
    expected_link.url = url;
    expected_link.kind = LINK_KIND_PAGE;
    // The bytes on the socket are compared with compose_request for the same url and kind with no
    // proxy. The hound's request and the composer therefore cannot drift apart.
    EXPECT_EQ(socket_state(0).sent, compose_request(expected_link, ""));
    // The fixture logs platform calls as text. The address has no port, so the connect must go to
    // port 80.
    EXPECT_TRUE(called("connect_socket 3 127.0.0.1:80"));
    serve(0, PAGE_RESPONSE);

    // The whole response size appears in both the "Reading:" and the "Transferred" status.
    const std::string size = std::to_string(PAGE_RESPONSE.size());
    const std::vector<std::string> expected = {
        "",
        "Contacting www.sail.test",
        "Requesting Object Header",
        ("Connecting to " + url).substr(0, 79),
        "Reading: " + size,
        "Transferred " + size + " Bytes",
        "Hound 1 Hunting...",
    };
    // The page scan reports what it found after these.
    std::vector<std::string> shown = statuses_of(0);
    // Only the first statuses are compared, so what the page scan reports afterwards is ignored.
    // If fewer statuses were shown than expected, the lengths differ and the check fails.
    shown.resize(std::min(shown.size(), expected.size()));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(app.counters.totalBytes, static_cast<std::int64_t>(PAGE_RESPONSE.size()));
    EXPECT_EQ(app.counters.pagesVisited, 1);
    // After a finished page the link's line is marked visited, the hound is free again, and socket
    // 0 means it holds no socket.
    EXPECT_EQ(line_at(offset).status, STATUS_VISITED);
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    EXPECT_EQ(hound(0).socket, 0);
}

// A bytes_counted of -1 marks rows where the byte total is not checked. An image/gif header with
// control bytes is dropped. A binary body that has "<html>" in any letter case is kept.
TEST_F(Transfer, PageLinksCarryingBinaryDataAreDroppedSilently) {
    const std::string header = "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        bool dropped;
        std::int64_t bytes_counted;
    } cases[] = {
        {"binary body", header + "GIF89a\x01\x02\x03\xff", true, 0},
        {"binary body that says <html>", header + "\x01\x02<HtMl>sail</html>", false, -1},
        {"text page", PAGE_RESPONSE, false, -1},
        // No header end in the first 2048 bytes: looked at from the start
        // with the read that follows them.
        {"no header, binary", std::string(2400, '\x01'), true, 9 * 228},
        {"no header, text", std::string(2400, 'a'), false, -1},
    };
    // Each row runs in its own project named binary1.hnt, binary2.hnt and so on. A new hunt file,
    // a new link and a zeroed skip counter mean the expected count is exactly 0 or 1.
    int row = 0;
    for (const Case& c : cases) {
        fresh_project("binary" + std::to_string(++row) + ".hnt");
        const std::int64_t offset = add_link("http://host.test/page.htm");
        app.counters.binarySkipped = 0;
        start();
        connect(0);
        const int socket = socket_of(0);
        // Only the statuses added after this point are checked for a dropped link.
        const std::size_t shown = ui.statuses.size();
        serve(0, c.response);
        // The socket is closed whether the page was dropped or kept.
        EXPECT_FALSE(platform.sockets[socket].open) << c.name;
        EXPECT_EQ(app.counters.binarySkipped, c.dropped ? 1 : 0) << c.name;
        if (c.dropped) {
            // A dropped link keeps status 0, so it is neither visited nor marked bad, and every
            // new status is a " Reading" progress line. Dropping shows no message of its own.
            EXPECT_EQ(line_at(offset).status, 0u) << c.name;
            EXPECT_EQ(app.counters.totalBytes, c.bytes_counted) << c.name;
            for (std::size_t i = shown; i < ui.statuses.size(); ++i)
                EXPECT_TRUE(ui.statuses[i].second.starts_with(" Reading")) << c.name;
        } else {
            EXPECT_EQ(line_at(offset).status, STATUS_VISITED) << c.name;
        }
        // The hunt is stopped before the next row opens a new project.
        stop_hunt(app);
    }
}

TEST_F(Transfer, WithoutASocketTheHoundWaitsForTheNextTick) {
    add_link("http://a.test/");
    add_link("http://b.test/");
    // The error hits the next socket creation. One tick later the hound tries again and gets a
    // socket, as the checks after time_out_ticks show.
    platform.next_create_error = 10024;
    start();
    EXPECT_EQ(status(0), " Unable to get socket (waiting)");
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    EXPECT_EQ(socket_of(0), 0);
    time_out_ticks(1);
    EXPECT_NE(socket_of(0), 0);
    EXPECT_EQ(hound(0).state, HoundState::Busy);
    // rfind with position 0 checks that the status starts with " Contacting ".
    EXPECT_EQ(status(0).rfind(" Contacting ", 0), 0u) << status(0);
}

TEST_F(Transfer, AServerClosingWithoutDataLeavesTheLinkUnmarked) {
    const std::int64_t offset = add_link("http://host.test/");
    start();
    connect(0);
    const int socket = socket_of(0);
    // The peer closes before sending any byte. pump then delivers the close.
    platform.close_by_peer(socket);
    platform.pump();
    // Nothing arrived, so the link stays unmarked and no "Transferred 0 Bytes" line is shown.
    EXPECT_EQ(line_at(offset).status, 0u);
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    EXPECT_FALSE(platform.sockets[socket].open);
    EXPECT_FALSE(was_shown(0, "Transferred 0 Bytes"));
}

TEST_F(Transfer, AReadThatWouldBlockChangesNothing) {
    add_link("http://host.test/");
    start();
    connect(0);
    const std::string before = status(0);
    // A readable event with 0 bytes stands for a read that would block. The state, the byte count
    // and the status must stay as they were.
    events.data_readable(socket_of(0), 0);
    EXPECT_EQ(hound(0).state, HoundState::Receiving);
    EXPECT_EQ(hound(0).received, 0u);
    EXPECT_EQ(status(0), before);
    // Two ticks are counted on the hound but do not end the wait: the state is still Receiving.
    time_out_ticks(2);
    EXPECT_EQ(hound(0).ticks, 2);
    EXPECT_EQ(hound(0).state, HoundState::Receiving);
}

TEST_F(Transfer, AFailedReadEndsTheTransferWithWhatArrived) {
    // The first pass fails before any data arrives, and the link stays unmarked. The second pass
    // fails after the page, and the link is marked visited.
    for (bool data_first : {false, true}) {
        fresh_project(data_first ? "data.hnt" : "none.hnt");
        const std::int64_t offset = add_link("http://host.test/");
        start();
        connect(0);
        if (data_first)
            serve(0, PAGE_RESPONSE, false);
        platform.fail_read(socket_of(0), 10054);
        platform.pump();
        EXPECT_TRUE(was_shown(0, "Winsock Error (10054)"));
        EXPECT_EQ(hound(0).state, HoundState::Idle);
        EXPECT_EQ(line_at(offset).status, data_first ? STATUS_VISITED : 0u) << data_first;
        stop_hunt(app);
    }
}

TEST_F(Transfer, AFailedSendFreesTheHound) {
    add_link("http://host.test/");
    // The send fails with this code, yet the status shows -1, and the socket's watch (socket 3) is
    // removed as the hound goes idle.
    platform.send_error = 10054;
    start();
    connect(0);
    EXPECT_EQ(status(0), " Request send Failed (-1)");
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    EXPECT_TRUE(called("unwatch 3"));
}

TEST_F(Transfer, AFailedReadWatchIsRetriedAtTheTenthTick) {
    add_link("http://host.test/");
    platform.watch_readable_error = 10055;
    start();
    connect(0);
    // A failed read watch leaves the hound Connected with nothing sent, so the send waits for a
    // retry.
    EXPECT_EQ(status(0), " Winsock Error 10055");
    EXPECT_EQ(hound(0).state, HoundState::Connected);
    EXPECT_TRUE(socket_state(0).sent.empty());
    platform.watch_readable_error = 0;
    // Once the error is cleared, the retry at the tenth tick sends the request.
    time_out_ticks(10);
    EXPECT_FALSE(socket_state(0).sent.empty());
}

TEST_F(Transfer, AnUnansweredRequestIsSentAgainOnTheSameConnection) {
    add_link("http://host.test/");
    start();
    connect(0);
    const std::string request = socket_state(0).sent;
    ASSERT_FALSE(request.empty());
    // Nine ticks leave the request sent only once. The tenth tick sends it again on the same
    // socket, which doubles the sent bytes.
    time_out_ticks(9);
    EXPECT_EQ(socket_state(0).sent, request);
    time_out_ticks(1);
    EXPECT_EQ(socket_state(0).sent, request + request);
}

TEST_F(Transfer, APageIsCutOffAfter250000Bytes) {
    const std::int64_t offset = add_link("http://host.test/big.htm");
    start();
    connect(0);
    const int socket = socket_of(0);
    // 300000 bytes are offered and the connection is left open. The hound must close it itself
    // once it passes 250000 bytes.
    serve(0, "HTTP/1.0 200 OK\r\n\r\n<html>" + std::string(300000, 'a'), false);
    EXPECT_FALSE(platform.sockets[socket].open);
    EXPECT_GT(app.counters.totalBytes, 250000);
    // The limit is checked per read, so the total may pass 250000 by at most one read: up to
    // 250228.
    EXPECT_LE(app.counters.totalBytes, 250000 + 228);
    // A page that is cut off still counts as visited.
    EXPECT_EQ(line_at(offset).status, STATUS_VISITED);
}

// The status after sending depends on the link. A moved page shows the new address. A service
// fetch, a seed link and a plain page each have their own text. A picture says "Downloading" or
// "Verifying" with its title, depending on download.
TEST_F(Transfer, TheStatusAfterSendingSaysWhatTheHoundFetches) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t status;
        int download;
        const char* expected;
    } cases[] = {
        {LINK_KIND_PAGE, STATUS_MOVED, 0, "Document Moved to http://h.test/p.gif"},
        {KIND_SERVICE, 0, 0, "Checking For Upgrades"},
        {LINK_KIND_SEED, 0, 0, "Searching for Threads"},
        {LINK_KIND_PAGE, 0, 0, "Connecting to http://h.test/p.gif"},
        {LINK_KIND_PICTURE, 0, 1, "Downloading Sunset"},
        {LINK_KIND_PICTURE, 0, 0, "Verifying Sunset"},
    };
    for (const Case& c : cases) {
        app.project.download = c.download;
        auto link = std::make_unique<LinkRecord>();
        link->title = "Sunset";
        link->url = "http://h.test/p.gif";
        link->kind = c.kind;
        link->status = c.status;
        // Each row builds the slot by hand: a link, a fresh socket and the Connected state. The
        // one run_step then only sends and sets the status.
        hound(0).link = std::move(link);
        int error = 0;
        hound(0).socket = platform.create_socket(error);
        hound(0).state = HoundState::Connected;
        run_step(app, 0);
        EXPECT_EQ(status(0), std::string(" ") + c.expected);
        // close_slot frees slot 0 so the next row can set it up again.
        close_slot(app, 0);
    }
}

// A GIF of 400 x 400 pixels: the screen descriptor, then filler.
std::string gif_picture(std::size_t size) {
    std::string gif = "GIF89a";
    // The screen descriptor stores width and height low byte first: 0x0190 is 400 for each.
    gif += std::string("\x90\x01\x90\x01", 4);
    // Pads with 'g' up to size, which must be at least the 10 header bytes.
    gif.resize(size, 'g');
    return gif;
}

using Download = HuntFixture;

TEST_F(Download, AWholePictureIsSavedWithoutItsHeader) {
    // The body is 260000 bytes, more than the 250000-byte cut-off that pages have, and it must
    // still be saved whole.
    const std::string body = gif_picture(260000);
    add_link("http://pics.test/whole.gif", LINK_KIND_PICTURE, "Boat");
    app.hunt_mode = HuntMode::Download;
    start();
    connect(0);
    const int socket = socket_of(0);
    serve(0, "HTTP/1.0 200 OK\r\n\r\n" + body);
    EXPECT_TRUE(was_shown(0, "Downloading: 228"));
    EXPECT_FALSE(platform.sockets[socket].open);
    // The saved file holds only the body, without the HTTP header.
    EXPECT_EQ(testing::read_file("whole.gif"), body);
}

TEST_F(Download, APictureCutShortIsNeverSaved) {
    add_link("http://pics.test/cut.gif", LINK_KIND_PICTURE, "Boat");
    app.hunt_mode = HuntMode::Download;
    start();
    connect(0);
    const int socket = socket_of(0);
    serve(0, "HTTP/1.0 200 OK\r\n\r\n" + gif_picture(5000), false);
    // The read fails after 5000 bytes, and the picture file must then never be created.
    platform.fail_read(socket, 10054);
    platform.pump();
    EXPECT_TRUE(was_shown(0, "Winsock Error (10054)"));
    EXPECT_FALSE(platform.sockets[socket].open);
    EXPECT_FALSE(file_exists("cut.gif"));
}

TEST_F(Download, AResponseBeyondTheSizeLimitFails) {
    add_link("http://pics.test/endless.gif", LINK_KIND_PICTURE, "Endless", 400, 400);
    app.hunt_mode = HuntMode::Download;
    start();
    connect(0);
    const int socket = socket_of(0);
    serve(0, "HTTP/1.0 200 OK\r\n\r\n" + gif_picture(1000), false);
    ASSERT_EQ(hound(0).state, HoundState::Receiving);
    // As if the picture had been arriving for a very long time.
    hound(0).received = MAX_RESPONSE_BYTES - 100;
    serve(0, gif_picture(1000));
    // The status reports the count from before the read that went over the limit.
    EXPECT_TRUE(was_shown(
        0, "Response Too Large (" + std::to_string(MAX_RESPONSE_BYTES - 100) + " Bytes)"));
    EXPECT_FALSE(platform.sockets[socket].open);
    EXPECT_FALSE(file_exists("endless.gif"));
}

}  // namespace
}  // namespace snaphound

namespace snaphound {
namespace {

// A download that runs into the cap: the buffer grows by 2048 bytes at a time
// as reads arrive. Its storage must grow geometrically (linear copying in
// all), never past what a response below the cap needs, and never be copied
// once it is near the cap, when the old and the new block would both be huge.
TEST(ReceiveBuffer, GrowsGeometricallyAndNeverCopiesABlockNearTheCap) {
    std::size_t capacity = 0;
    std::size_t copied = 0;
    std::size_t largest_copy = 0;
    // The loop goes one 2048-byte step past the limit, so the last growth has to cover a response
    // just over it.
    for (std::size_t size = 2048; size <= MAX_RESPONSE_BYTES + 2048; size += 2048) {
        // Sizes that still fit skip the call, just as a real buffer only grows when a read no
        // longer fits.
        if (size <= capacity)
            continue;
        const std::size_t next = next_buffer_capacity(capacity, size);
        ASSERT_GE(next, size);
        // A growth copies the whole old block. copied is the sum of all those copies, and
        // largest_copy is the biggest one.
        copied += capacity;
        largest_copy = std::max(largest_copy, capacity);
        capacity = next;
    }
    EXPECT_LE(capacity, MAX_RESPONSE_BYTES + 2048);
    EXPECT_LT(largest_copy, MAX_RESPONSE_BYTES);
    // With geometric growth the copies add up to less than the final size. For example, doubling
    // from 2048 to 16384 copies 2048 + 4096 + 8192 = 14336 bytes. A bound of twice the capacity
    // allows for other growth factors.
    EXPECT_LE(copied, 2 * capacity);
}

}  // namespace
}  // namespace snaphound
