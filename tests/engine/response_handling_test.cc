/*
 * Tests handle_response, which reads the finished response in a slot and settles its link from the
 * status line, headers and body. The outcomes covered are redirects, error answers, keyword
 * relevance, page scanning, media links and service replies. ResponseTest opens resp.hnt and gives
 * slot 2 a link with its own line via fetching(), then fills the receive buffer via received().
 * The results are read back from the file: stored_link() reparses the link's line at its offset,
 * and new_links() parses only lines appended after that. The return value is true exactly in the
 * cases where the page was scanned for links.
 */
#include "engine/response_handling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "links/link_record.h"
#include "page/keyword_query.h"
#include "shell/app_state.h"
#include "support/fake_platform.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::FakePlatform;
using testing::read_file;
using testing::RecordingUi;
using testing::TempDirTest;

constexpr const char* PROJECT = "resp.hnt";
constexpr const char* PAGE_URL = "http://boats.example.com/sail/index.htm";
// Index 2 is the third slot, shown as "Hound 3" in the status texts these tests expect.
constexpr int SLOT = 2;

class ResponseTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Set before open_hunt_file so that the project file is created as resp.hnt in the
        // temporary directory.
        app.project_path = PROJECT;
        app.platform = &platform;
        ASSERT_TRUE(open_hunt_file(app));
    }
    void TearDown() override {
        close_hunt_file(app);
        TempDirTest::TearDown();
    }

    // A case of a table starts as a test of its own: a fresh directory and
    // project file, no counters, no addresses seen.
    void start_case() {
        // TearDown then SetUp closes the project file and replaces the temporary directory.
        // Counters and the address set live in app, which outlives both, so they are reset by
        // hand.
        TearDown();
        SetUp();
        app.counters = HuntCounters{};
        app.url_set.clear();
    }

    // Gives the slot a link with its own line in the project file.
    LinkRecord& fetching(const std::string& title = "Sailing", std::uint32_t kind = KIND_PAGE,
                         std::uint32_t status = 0) {
        auto link = std::make_unique<LinkRecord>();
        link->title = title;
        link->url = PAGE_URL;
        link->source = NO_SOURCE;
        link->kind = kind;
        link->status = status;
        // Seed and service links get no line in the project file. Tests that use them set the
        // offset themselves.
        if (!(kind & (KIND_SEED | KIND_SERVICE)))
            link->offset = append_link_line(app, *link);
        app.slots[SLOT].link = std::move(link);
        // Records the file length after the link's own line, so new_links() sees only lines
        // appended later, such as a moved target or a link found by the scan.
        body_start_ = file_text().size();
        return *app.slots[SLOT].link;
    }

    // Puts a received response into the slot's buffer, as the transfer leaves it.
    void received(const std::string& response) {
        HoundSlot& hound = app.slots[SLOT];
        // 228 zero bytes follow the response, as the receive buffer is larger than what arrived.
        hound.buffer.assign(response.size() + 228, '\0');
        std::copy(response.begin(), response.end(), hound.buffer.begin());
        hound.received = response.size();
        hound.state = HoundState::Receiving;
    }

    std::string file_text() {
        std::fflush(app.hunt_file.file.get());
        return read_file(PROJECT);
    }
    // The slot's link as its line now stands in the file.
    LinkRecord stored_link() {
        const std::string text = file_text();
        // The link's line runs from its offset to the next newline, or to the end of the file when
        // no newline follows.
        const std::size_t start = static_cast<std::size_t>(app.slots[SLOT].link->offset);
        LinkRecord record;
        // A parse failure fails the test, but an empty record is still returned so the caller's
        // checks run.
        EXPECT_TRUE(parse_link_line(text.substr(start, text.find('\n', start) - start), record));
        return record;
    }
    // Lines appended since the slot's link was set up.
    std::vector<LinkRecord> new_links() {
        const std::string text = file_text().substr(body_start_);
        std::vector<LinkRecord> links;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            LinkRecord record;
            // Lines that do not parse as links are skipped.
            if (parse_link_line(text.substr(at, end - at), record))
                links.push_back(std::move(record));
            // Without a final newline, find returns npos and the loop stops after that last piece.
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return links;
    }
    std::string last_status() const {
        return ui.statuses.empty() ? std::string() : ui.statuses.back().second;
    }
    // The page scan shows its own summary after handling's status.
    bool showed(const std::string& text) const {
        // Matches only statuses shown for SLOT. Any position counts, since the scan's summary may
        // come after handling's text.
        return std::find(ui.statuses.begin(), ui.statuses.end(), std::make_pair(SLOT, text)) !=
               ui.statuses.end();
    }
    long wakes() const {
        // Counts the post_wake calls the fake platform recorded, one per wake posted.
        return std::count(platform.calls.begin(), platform.calls.end(), "post_wake");
    }
    void use_query(const std::string& keywords) {
        app.project.keywords = keywords;
        // Fills both the project's keyword string and the parsed keyword list from the same text.
        build_keyword_list(keywords, app.keyword_list);
    }

    RecordingUi ui;
    FakePlatform platform;
    AppState app{ui};

private:
    std::size_t body_start_ = 0;
};

// Pads the page with spaces up to total characters. A 2000-character 500 answer is scanned as a
// page, while the same answer unpadded is reported as a request error.
std::string padded_page(const std::string& head, std::size_t total) {
    std::string page = head;
    page.resize(total, ' ');
    return page;
}

TEST_F(ResponseTest, AnswersThatAreNotPages) {
    const std::string long_error = padded_page(
        "HTTP/1.0 500 Internal Server Error\r\n\r\n<a href=\"deck.htm\">Deck</a>", 2000);
    struct Case {
        const char* name;
        std::uint32_t link_status;
        std::string response;
        bool scanned;
        std::string status_text;
        std::uint32_t marks;   // status bits the link's line ends with
        std::string moved_to;  // address of a new STATUS_MOVED line, if any
        std::string found;     // address of a new line found by the scan, if any
    };
    const std::vector<Case> cases = {
        {"301 with an address", 0,
         "HTTP/1.0 301 Moved Permanently\r\nLocation:  http://boats.example.com/new/ \r\n\r\n",
         false, " Document Moved", STATUS_VISITED | STATUS_BAD, "http://boats.example.com/new/",
         ""},
        {"302 address only in the body", 0,
         "HTTP/1.0 302 Found\r\n\r\nGo to HTTP://boats.example.com/b.htm\r\nnow", false,
         " Document Moved", STATUS_VISITED | STATUS_BAD, "HTTP://boats.example.com/b.htm", ""},
        {"302 without an address", 0,
         "HTTP/1.0 302 Found\r\nLocation: /other.htm\r\n\r\n<a href=\"deck.htm\">Deck</a>", true,
         " Hound 3 Hunting...", STATUS_VISITED, "", "http://boats.example.com/sail/deck.htm"},
        {"second redirect of a moved link", STATUS_MOVED,
         "HTTP/1.0 301 Moved\r\nLocation: http://boats.example.com/again/\r\n\r\n", true,
         " Hound 3 Hunting...", STATUS_VISITED | STATUS_MOVED, "", ""},
        {"400", 0, "HTTP/1.0 400 Bad Request\r\n\r\n", false, " Bad Request",
         STATUS_VISITED | STATUS_BAD, "", ""},
        {"404", 0, "HTTP/1.0 404 Not Found\r\n\r\nsee http://boats.example.com/", false,
         " File not found", STATUS_VISITED | STATUS_BAD | STATUS_NOT_FOUND, "", ""},
        {"403", 0, "HTTP/1.0 403 Forbidden\r\n\r\n", false, " Forbidden Territory",
         STATUS_VISITED | STATUS_BAD, "", ""},
        {"short unknown answer", 0, "HTTP/1.0 500 Internal Server Error\r\n\r\n", false,
         " Request Error (HTTP/1.0 500 Internal Server E)", STATUS_VISITED | STATUS_BAD, "", ""},
        {"short answer without a status line", 0, "garbage", false, " Request Error (garbage)",
         STATUS_VISITED | STATUS_BAD, "", ""},
        {"long unknown answer", 0, long_error, true, " Hound 3 Hunting...", STATUS_VISITED, "",
         "http://boats.example.com/sail/deck.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_case();
        // Cleared so that wakes() counts only this case's calls.
        platform.calls.clear();
        fetching("Sailing", KIND_PAGE, c.link_status);
        received(c.response);

        EXPECT_EQ(handle_response(app, SLOT), c.scanned);
        EXPECT_TRUE(showed(c.status_text)) << c.status_text;
        EXPECT_EQ(app.slots[SLOT].state, HoundState::Idle);
        EXPECT_EQ(wakes(), 1);
        EXPECT_EQ(stored_link().status, c.marks);
        // badLinks rises only when the line ends marked bad, and pagesVisited only when the page
        // was scanned.
        EXPECT_EQ(app.counters.badLinks, (c.marks & STATUS_BAD) ? 1 : 0);
        EXPECT_EQ(app.counters.pagesVisited, c.scanned ? 1 : 0);

        const std::vector<LinkRecord> added = new_links();
        std::string moved;
        std::string found;
        for (const LinkRecord& link : added) {
            // A new line with STATUS_MOVED is the redirect target and keeps the original title and
            // kind. Any other new line was found by the scan.
            if (link.status & STATUS_MOVED) {
                moved = link.url;
                EXPECT_EQ(link.title, "Sailing");
                EXPECT_EQ(link.kind, KIND_PAGE);
            } else {
                found = link.url;
            }
        }
        EXPECT_EQ(moved, c.moved_to);
        EXPECT_EQ(found, c.found);
    }
}

// The query is "boat" and neither the title "Cars" nor the body has it. The page is marked
// unrelated and not scanned, so red.htm is never added. The status names the page's address.
TEST_F(ResponseTest, UnrelatedPageIsMarkedAndNotScanned) {
    use_query("boat");
    fetching("Cars");
    received("HTTP/1.0 200 OK\r\n\r\n<title>Cars</title><a href=\"red.htm\">Red</a>");

    EXPECT_FALSE(handle_response(app, SLOT));
    EXPECT_EQ(last_status(), std::string(" Unrelated Page (") + PAGE_URL + ")");
    EXPECT_EQ(stored_link().status, STATUS_VISITED | STATUS_UNRELATED);
    EXPECT_EQ(app.counters.unrelated, 1);
    EXPECT_EQ(app.counters.pagesVisited, 0);
    EXPECT_TRUE(new_links().empty());
    EXPECT_EQ(app.slots[SLOT].state, HoundState::Idle);
    EXPECT_EQ(wakes(), 1);

    // An unrelated seed's result page is not counted.
    fetching("Start", LINK_KIND_SEED);
    received("HTTP/1.0 200 OK\r\n\r\nnothing here");
    EXPECT_FALSE(handle_response(app, SLOT));
    EXPECT_EQ(app.counters.unrelated, 1);
}

// Both "Boats" in the body and "Boat" in the title satisfy the keyword "boat", so a capital first
// letter does not stop a match. Either way the page counts as visited and its link is added with
// the page as its source.
TEST_F(ResponseTest, RelatedPageIsScannedAndCounted) {
    use_query("boat");
    struct Case {
        const char* name;
        const char* title;
        const char* body;
    };
    const Case cases[] = {
        {"keyword in the page", "Pictures", "<p>Boats</p><a href=\"deck.htm\">Deck</a>"},
        {"keyword only in the title", "Boat pictures", "<a href=\"deck.htm\">Deck</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_case();
        fetching(c.title);
        received(std::string("HTTP/1.0 200 OK\r\n\r\n") + c.body);

        EXPECT_TRUE(handle_response(app, SLOT));
        EXPECT_TRUE(showed(" Hound 3 Hunting..."));
        EXPECT_EQ(stored_link().status, STATUS_VISITED);
        EXPECT_EQ(app.counters.pagesVisited, 1);
        EXPECT_EQ(ui.last_counters.pagesVisited, 1);
        const std::vector<LinkRecord> added = new_links();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].url, "http://boats.example.com/sail/deck.htm");
        EXPECT_EQ(added[0].source, PAGE_URL);
        EXPECT_EQ(app.slots[SLOT].state, HoundState::Idle);
    }
}

TEST_F(ResponseTest, PageFactsForTheLibraryEntry) {
    fetching();
    const std::string header =
        "HTTP/1.0 200 OK\r\nLast-Modified: Tue, 01 Jan 2002 10:00:00 GMT\r\nServer: x\r\n";
    received(header + "\r\n<p>0123456789</p>");
    ASSERT_TRUE(handle_response(app, SLOT));
    EXPECT_EQ(app.last_modified, "Tue, 01 Jan 2002 10:00:00 GMT");
    // The body "<p>0123456789</p>" is 17 bytes. The 4 extra are the "\r\n\r\n" that ends the
    // header, so the size is counted from there: 21.
    EXPECT_EQ(app.last_content_size, 4 + 17);

    // The next page without the header forgets the value; no header end at
    // all counts every byte.
    fetching();
    received("HTTP/1.0 200 OK\r\nLast-Modified:");
    ASSERT_TRUE(handle_response(app, SLOT));
    EXPECT_EQ(app.last_modified, "");
    // "HTTP/1.0 200 OK\r\n" is 17 bytes and "Last-Modified:" 14 more, so without a header end all
    // 31 bytes count. The empty header value leaves last_modified empty.
    EXPECT_EQ(app.last_content_size, 31);
    fetching();
    received("HTTP/1.0 200 OK\r\n\r\n<p>x</p>");
    ASSERT_TRUE(handle_response(app, SLOT));
    EXPECT_EQ(app.last_modified, "");
}

// A picture link is left to its probe, with no mark and no wake. An empty response to a page marks
// it visited and bad, frees the slot and posts one wake.
TEST_F(ResponseTest, MediaLinksAndEmptySlots) {
    LinkRecord& picture = fetching("Boat", LINK_KIND_PICTURE);
    received("HTTP/1.0 200 OK\r\n\r\nGIF89a");
    EXPECT_FALSE(handle_response(app, SLOT));
    EXPECT_EQ(picture.status, 0u) << "pictures are judged by their probe";
    EXPECT_EQ(wakes(), 0);

    fetching();
    app.slots[SLOT].buffer.clear();
    app.slots[SLOT].received = 0;
    EXPECT_FALSE(handle_response(app, SLOT));
    EXPECT_EQ(stored_link().status, STATUS_VISITED | STATUS_BAD);
    EXPECT_EQ(app.slots[SLOT].state, HoundState::Idle);
    EXPECT_EQ(wakes(), 1);
}

TEST_F(ResponseTest, ServiceRepliesGoToTheVendorService) {
    // The index reply is written to shound.idx in the working directory. That turns upgrade into
    // the upgradenew value, 3 becoming 4, and the reply is not judged for relevance.
    app.settings.vendor_message_url = "http://127.0.0.1:9/cgi-bin/news";
    app.settings.upgrade = 3;
    app.settings.upgradenew = 4;
    use_query("boat");

    LinkRecord& index = fetching("Upgrade Server", LINK_KIND_UPGRADE_INDEX);
    index.url = "http://127.0.0.1:9/shound.idx";
    index.offset = 0;
    received("HTTP/1.0 200 OK\r\n\r\n%%*00\r\nsnippet\r\n|\r\n");
    EXPECT_FALSE(handle_response(app, SLOT));
    EXPECT_EQ(read_file("shound.idx"), "%%*00\r\nsnippet\r\n|\r\n");
    EXPECT_EQ(app.settings.upgrade, 4);
    EXPECT_EQ(app.counters.unrelated, 0) << "service replies are not judged for relevance";
    EXPECT_EQ(wakes(), 1);

    LinkRecord& news = fetching("Upgrade Server", KIND_SERVICE);
    news.url = "http://127.0.0.1:9/cgi-bin/news?v=104";
    // A service kind gets no line, so the offset is set by hand before handling reads it.
    news.offset = 0;
    received("HTTP/1.0 200 OK\r\n\r\n#NEWS=1,hello;\n");
    EXPECT_FALSE(handle_response(app, SLOT));
    EXPECT_EQ(app.slots[SLOT].state, HoundState::Idle);
    EXPECT_EQ(wakes(), 1) << "a message-service reply frees the Hound without a wake";
    EXPECT_EQ(app.counters.pagesVisited, 0);
}

}  // namespace
}  // namespace snaphound
