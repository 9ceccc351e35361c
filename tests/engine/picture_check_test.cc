/*
 * Tests the GIF and JPEG size probes and the picture check that runs inside a transfer. The probes
 * are fed exact-size copies of real fixture files in 228-byte steps and hand-built byte strings.
 * Each probe must ask for more data until it can answer, never change a final answer, and stop on
 * hostile input. PictureCheckTest drives picture_check on one slot through the fixture's fetch and
 * receive helpers. It checks status text, link kind and size, counters, the project file's lines
 * and the library file.
 */
#include "engine/picture_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_fixture.h"

namespace snaphound {
namespace {

using testing::http_response;
using testing::picture_fixture;
using testing::PictureSlotTest;

// Size of each simulated read. A first read is the HTTP header plus the leading picture bytes, cut
// at this size.
constexpr std::size_t READ_SIZE = 228;

struct Answer {
    ProbeResult result;
    std::int32_t width;
    std::int32_t height;
};

// Runs the probe over an exact-size heap copy, so that any read past the
// bytes given is an overflow the sanitizer build reports.
Answer probe(bool gif, std::string_view bytes) {
    const std::vector<char> copy(bytes.begin(), bytes.end());
    const std::string_view body(copy.data(), copy.size());
    // Width and height start at -7 so that a probe leaving them untouched shows up. Callers expect
    // 0 wherever no size is found.
    Answer a{ProbeResult::Found, -7, -7};
    a.result = gif ? gif_probe(body, a.width, a.height) : jpeg_probe(body, a.width, a.height);
    return a;
}

// Each int becomes one char, so values such as 0xFF keep their low eight bits as raw bytes.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// ---- The probes over real pictures, fed as the reads bring them ----

struct FileCase {
    const char* file;
    bool gif;
    ProbeResult final_result;
    std::int32_t width, height;
    std::size_t answered_after_at_least;  // bytes before the first final answer
    std::size_t answered_by;              // ... and the most it may take
};

// Every 228-byte prefix of each file is probed. After the first final answer, later prefixes must
// give the same answer and size; asking for more after that fails at once. For example, the
// comment JPEG must first answer at a prefix above 20000 bytes and at most 20500.
TEST(PictureProbes, RealFilesAnswerOnceTheirBytesHaveArrivedAndNeverChangeTheirMind) {
    const FileCase cases[] = {
        {"gif-400x300.gif", true, ProbeResult::Found, 400, 300, 0, READ_SIZE},
        {"jpeg-300x300.jpg", false, ProbeResult::Found, 300, 300, 0, READ_SIZE},
        {"jpeg-299x300.jpg", false, ProbeResult::Found, 299, 300, 0, READ_SIZE},
        {"jpeg-sof1-320x240.jpg", false, ProbeResult::Found, 320, 240, 0, READ_SIZE},
        // The frame header sits behind a 20000-byte comment.
        {"jpeg-comment-350x350.jpg", false, ProbeResult::Found, 350, 350, 20000, 20500},
        // Only a progressive frame header (0xC2): the walk passes it, and the
        // search through the picture data finds no frame it knows.
        {"jpeg-progressive-400x300.jpg", false, ProbeResult::UnknownFormat, 0, 0, READ_SIZE, 2487},
        {"gif-claims-60000.gif", true, ProbeResult::Failed, 0, 0, 0, READ_SIZE},
        // The wrong probe for the bytes.
        {"jpeg-300x300.jpg", true, ProbeResult::UnknownFormat, 0, 0, 0, READ_SIZE},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = picture_fixture(c.file);
        ASSERT_GT(file.size(), 100u);
        std::size_t first_answer = 0;
        for (std::size_t n = READ_SIZE;; n += READ_SIZE) {
            // The last step is cut to the file size, so the final probe sees exactly the whole
            // file.
            const std::size_t size = std::min(n, file.size());
            const Answer a = probe(c.gif, std::string_view(file).substr(0, size));
            if (a.result == ProbeResult::NeedMoreData) {
                ASSERT_EQ(first_answer, 0u) << "asked for more after answering, at " << size;
                EXPECT_EQ(a.width, 0);
            } else {
                ASSERT_EQ(a.result, c.final_result) << "at " << size;
                EXPECT_EQ(a.width, c.width);
                EXPECT_EQ(a.height, c.height);
                if (first_answer == 0)
                    first_answer = size;
            }
            if (size == file.size())
                break;
        }
        // A recorded size is always at least 228, so 0 still means that no prefix gave an answer.
        ASSERT_NE(first_answer, 0u) << "no answer from the whole file";
        EXPECT_GT(first_answer, c.answered_after_at_least);
        EXPECT_LE(first_answer, c.answered_by);
    }
}

// After the six-byte signature the probe reads two little-endian 16-bit values: 0x90,0x01 is 400
// and 0x2C,0x01 is 300. Ten bytes are enough, and a lowercase signature still passes. 4096 passes,
// while 4097 or a zero width fails. Nine bytes ask for more, and text that is no GIF is unknown.
TEST(PictureProbes, GifScreenDescriptor) {
    const std::string head = "GIF89a";
    struct Case {
        std::string body;
        ProbeResult result;
        std::int32_t width, height;
    };
    const Case cases[] = {
        {head + bytes({0x90, 0x01, 0x2C, 0x01, 0}), ProbeResult::Found, 400, 300},
        {"gif87a" + bytes({0x00, 0x10, 0x00, 0x10}), ProbeResult::Found, 4096, 4096},
        {head + bytes({0x01, 0x10, 0x0A, 0x00}), ProbeResult::Failed, 0, 0},  // 4097 wide
        {head + bytes({0x88, 0x13, 0x0A, 0x00}), ProbeResult::Failed, 0, 0},  // 5000 x 10
        {head + bytes({0x00, 0x00, 0x2C, 0x01}), ProbeResult::Failed, 0, 0},  // no width
        {head + bytes({0x90, 0x01, 0x2C}), ProbeResult::NeedMoreData, 0, 0},
        {"GI", ProbeResult::NeedMoreData, 0, 0},
        {"<HTML><BODY>Not here</BODY></HTML>", ProbeResult::UnknownFormat, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Answer a = probe(true, c.body);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
    }
}

// A baseline frame header for w x h, as it follows its marker.
std::string frame(int w, int h) {
    // Marker FF C0, length 0x0011, a byte of 8, big-endian height and width, then 3. For example,
    // frame(640, 480) carries 0x01,0xE0 and 0x02,0x80.
    return bytes({0xFF, 0xC0, 0x00, 0x11, 0x08, h >> 8, h & 0xFF, w >> 8, w & 0xFF, 0x03});
}

// The rows cover segment walking, a search after junk, short data, and lengths that point
// backwards, stand still or are zero. They also cover endless fill bytes, zero height, a width
// with its top bit set (0x9000) and 1100 empty segments, which the probe gives up on as unknown
// before it reaches the frame.
TEST(PictureProbes, HostileJpegBytesEndWithoutReadingPastThem) {
    const std::string soi = bytes({0xFF, 0xD8});
    const std::string filler(64, 'x');
    std::string tiny_segments;
    // Each empty segment is FF E0 with length 2, which covers only its own length field, so 1100
    // of them take 4400 bytes.
    for (int i = 0; i < 1100; ++i) tiny_segments += bytes({0xFF, 0xE0, 0x00, 0x02});
    struct Case {
        const char* what;
        std::string body;
        ProbeResult result;
        std::int32_t width;
    };
    const Case cases[] = {
        {"frame after a segment", soi + bytes({0xFF, 0xE0, 0x00, 0x04, 1, 2}) + frame(640, 480),
         ProbeResult::Found, 640},
        {"frame found by the search after junk",
         soi + "junk" + bytes({0xFF, 0xFF, 0xFF}) + frame(640, 480).substr(1), ProbeResult::Found,
         640},
        {"frame header cut short", soi + frame(640, 480).substr(0, 7), ProbeResult::NeedMoreData,
         0},
        {"segment longer than what arrived", soi + bytes({0xFF, 0xFE, 0x7F, 0xFF}) + filler,
         ProbeResult::NeedMoreData, 0},
        {"end of image before any frame", soi + bytes({0xFF, 0xD9}) + filler,
         ProbeResult::NeedMoreData, 0},
        {"first byte not a marker", "GIF89a" + filler, ProbeResult::NeedMoreData, 0},
        {"segment length pointing backwards", soi + bytes({0xFF, 0xE0, 0xFF, 0xF0}) + filler,
         ProbeResult::UnknownFormat, 0},
        {"segment length -2: the walk would stand still",
         soi + bytes({0xFF, 0xE0, 0xFF, 0xFE}) + filler, ProbeResult::UnknownFormat, 0},
        {"segment length zero", soi + bytes({0xFF, 0xE0, 0x00, 0x00}) + filler,
         ProbeResult::UnknownFormat, 0},
        {"endless fill bytes", soi + std::string(5000, '\xFF'), ProbeResult::UnknownFormat, 0},
        {"frame of no height", soi + frame(640, 0) + filler, ProbeResult::UnknownFormat, 0},
        {"frame whose width reads as negative", soi + frame(0x9000, 480) + filler,
         ProbeResult::UnknownFormat, 0},
        {"only the start of image", soi, ProbeResult::NeedMoreData, 0},
        {"a stream of empty segments", soi + tiny_segments + frame(640, 480),
         ProbeResult::UnknownFormat, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every prefix, as a slow server would deliver it, must end too.
        for (std::size_t n = 0; n < c.body.size(); ++n) (void)probe(false, c.body.substr(0, n));
        const Answer a = probe(false, c.body);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(a.width, c.width);
    }
}

// ---- The picture check inside a transfer ----

class PictureCheckTest : public PictureSlotTest {
protected:
    PictureCheck check() { return picture_check(app, SLOT); }
};

// Only the first read is given. The minimum needs width >= maxx and height >= maxy, so 299 wide
// fails at 300 and 400x300 fails with maxy 301. Extensions match regardless of case. A pass sets
// KIND_VERIFIED, and every row closes the slot without marking the link bad.
TEST_F(PictureCheckTest, ExactMinimumPassesAndOnePixelShortFails) {
    struct Case {
        const char* file;
        const char* url;
        int maxx, maxy;
        const char* status;
        bool verified;
    };
    const Case cases[] = {
        {"jpeg-300x300.jpg", "http://127.0.0.1/p/a.jpg", 300, 300, " Image Verified as (300x300)",
         true},
        {"jpeg-299x300.jpg", "http://127.0.0.1/p/a.JPG", 300, 300,
         " Verification Failed (Too Small)", false},
        {"jpeg-sof1-320x240.jpg", "http://127.0.0.1/p/a.jpg", 320, 240,
         " Image Verified as (320x240)", true},
        // Wider than the minimum but too low.
        {"gif-400x300.gif", "http://127.0.0.1/p/a.Gif", 300, 301,
         " Verification Failed (Too Small)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        app.project.maxx = c.maxx;
        app.project.maxy = c.maxy;
        fetch(c.url);
        // The first read: the header and the first bytes of the picture.
        receive(http_response(picture_fixture(c.file)).substr(0, READ_SIZE));
        EXPECT_EQ(check(), PictureCheck::Ended);
        EXPECT_EQ(last_status(), c.status);
        EXPECT_EQ((link().kind & KIND_VERIFIED) != 0, c.verified);
        EXPECT_TRUE(slot_closed());
        EXPECT_EQ(link().status & STATUS_BAD, 0u);
    }
    // Each ended check wakes once: four rows, four wakes.
    EXPECT_EQ(wakes(), 4);
}

// Answers without a 200 end the check. A 404 shows its own text, while 302 and 500 leave the last
// status empty. Neither the link status nor failedVerify ever changes.
TEST_F(PictureCheckTest, AnswersWithoutTwoHundredEndTheCheck) {
    struct Case {
        const char* status_line;
        PictureCheck result;
        const char* status;
    };
    const Case cases[] = {
        {"HTTP/1.0 404 Not Found", PictureCheck::Ended, " Image file not found"},
        {"HTTP/1.0 302 Found\r\nLocation: /elsewhere.jpg", PictureCheck::Ended, ""},
        {"HTTP/1.0 500 Server Error", PictureCheck::Ended, ""},
        // A "200" anywhere in the header counts as success.
        {"HTTP/1.0 302 Found\r\nContent-Length: 1200", PictureCheck::Ended,
         " Image Verified as (300x300)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status_line);
        ui.statuses.clear();
        fetch("http://127.0.0.1/p/a.jpg");
        receive(http_response(picture_fixture("jpeg-300x300.jpg"), c.status_line));
        EXPECT_EQ(check(), c.result);
        EXPECT_EQ(last_status(), c.status);
        EXPECT_EQ(link().status, 0u);
    }
    EXPECT_EQ(app.counters.failedVerify, 0);
}

TEST_F(PictureCheckTest, WaitsForTheHeaderAndSixBodyBytes) {
    app.hunt_mode = HuntMode::Verify;
    fetch("http://127.0.0.1/p/a.jpg");
    const std::string response = http_response(picture_fixture("jpeg-300x300.jpg"));
    // body_start points just past the blank line that ends the header.
    const std::size_t body_start = response.find("\r\n\r\n") + 4;
    // The three prefixes are one byte, the header short by one byte, and the header plus five body
    // bytes. All must give Continue, so the check needs the full header and six body bytes.
    for (std::size_t n : {std::size_t{1}, body_start - 1, body_start + 5}) {
        receive(response.substr(0, n));
        EXPECT_EQ(check(), PictureCheck::Continue) << n;
    }
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_FALSE(slot_closed());
    EXPECT_EQ(wakes(), 0);
}

// The frame header sits past a 20000-byte comment. In Verify the check gives up silently, closes
// the slot and leaves the stored line as a plain picture. In Download it keeps reading, finds
// 350x350 and continues.
TEST_F(PictureCheckTest, LateFrameHeaderIsGivenUpAfterTheLimitUnlessDownloading) {
    const std::string response = http_response(picture_fixture("jpeg-comment-350x350.jpg"));
    struct Case {
        HuntMode mode;
        PictureCheck last;
        std::string status;
    };
    const Case cases[] = {
        {HuntMode::Verify, PictureCheck::Ended, ""},
        {HuntMode::Download, PictureCheck::Continue, " Image Verified as (350x350)"},
    };
    app.project.skip = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        app.hunt_mode = c.mode;
        ui.statuses.clear();
        fetch("http://127.0.0.1/p/log.jpg");
        PictureCheck result = PictureCheck::Continue;
        std::size_t n = 0;
        // Prefixes grow by 228 bytes each, as a slow transfer would deliver them. The loop stops
        // on any answer other than Continue, or once the link is verified.
        while (result == PictureCheck::Continue && !(link().kind & KIND_VERIFIED)) {
            n = std::min(n + READ_SIZE, response.size());
            receive(response.substr(0, n));
            result = check();
        }
        EXPECT_EQ(result, c.last);
        EXPECT_EQ(last_status(), c.status);
        if (c.mode == HuntMode::Verify) {
            // The read that passed 10048 bytes ended it; the link is untouched.
            EXPECT_GT(n, VERIFY_BYTE_LIMIT);
            EXPECT_LE(n, VERIFY_BYTE_LIMIT + READ_SIZE);
            EXPECT_TRUE(slot_closed());
            EXPECT_EQ(link_lines().back().kind, LINK_KIND_PICTURE);
        } else {
            EXPECT_GT(n, 20000u);
            EXPECT_FALSE(slot_closed());
        }
    }
}

// Each row declares 640x480 for its fetch, yet an unreadable picture ends the check with kind,
// status and width all left at 0. The progressive JPEG and the HTML page show text; the oversized
// GIF, which the probe fails, shows nothing.
TEST_F(PictureCheckTest, UnreadablePicturesEndTheCheckWithTheirText) {
    struct Case {
        const char* url;
        std::string body;
        const char* status;
    };
    const Case cases[] = {
        {"http://127.0.0.1/p/a.jpg", picture_fixture("jpeg-progressive-400x300.jpg"),
         " Unknown JPEG Format - Skipped"},
        {"http://127.0.0.1/p/a.gif", "<HTML><BODY>gone</BODY></HTML>", " Unknown GIF format"},
        {"http://127.0.0.1/p/b.gif", picture_fixture("gif-claims-60000.gif"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ui.statuses.clear();
        fetch(c.url, true, 640, 480);
        receive(http_response(c.body));
        EXPECT_EQ(check(), PictureCheck::Ended);
        EXPECT_EQ(last_status(), c.status);
        EXPECT_EQ(link().kind, LINK_KIND_PICTURE);
        EXPECT_EQ(link().status, 0u);
        EXPECT_EQ(link().width, 0);
    }
}

// With a ".jpeg" URL and data that is no picture, the declared size is checked against the minimum
// instead. So 800x600 verifies, and 200x600 fails as too small.
TEST_F(PictureCheckTest, JpegLinkWithLongExtensionKeepsItsDeclaredSize) {
    const std::string junk = "not picture data at all";
    fetch("http://127.0.0.1/p/regatta.jpeg", true, 800, 600);
    receive(http_response(junk));
    EXPECT_EQ(check(), PictureCheck::Ended);
    EXPECT_EQ(last_status(), " Image Verified as (800x600)");

    fetch("http://127.0.0.1/p/regatta.jpeg", true, 200, 600);
    receive(http_response(junk));
    EXPECT_EQ(check(), PictureCheck::Ended);
    EXPECT_EQ(last_status(), " Verification Failed (Too Small)");
}

// Every row starts from 5 pictures. A Hunt pass adds one to verified, and a Hunt fail changes
// nothing and leaves the line unwritten. In Verify and Download a pass takes one picture (5 to 4)
// and a fail counts one failedVerify. Only the Verify pass also adds one to verified, and a
// Download pass keeps receiving.
TEST_F(PictureCheckTest, CountersAndLineFollowTheRun) {
    struct Case {
        HuntMode mode;
        const char* file;
        long verified, pictures, failed;
        bool line_rewritten;
        PictureCheck result;
    };
    // Starting from 5 pictures.
    const Case cases[] = {
        {HuntMode::Hunt, "jpeg-300x300.jpg", 1, 5, 0, true, PictureCheck::Ended},
        {HuntMode::Hunt, "jpeg-299x300.jpg", 0, 5, 0, false, PictureCheck::Ended},
        {HuntMode::Verify, "jpeg-300x300.jpg", 1, 4, 0, true, PictureCheck::Ended},
        {HuntMode::Verify, "jpeg-299x300.jpg", 0, 5, 1, true, PictureCheck::Ended},
        // A download goes on to receive the picture; it is counted when saved.
        {HuntMode::Download, "jpeg-300x300.jpg", 0, 4, 0, true, PictureCheck::Continue},
        {HuntMode::Download, "jpeg-299x300.jpg", 0, 5, 1, true, PictureCheck::Ended},
    };
    app.project.skip = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + c.file);
        app.hunt_mode = c.mode;
        app.counters = HuntCounters{};
        app.counters.pictures = 5;
        fetch("http://127.0.0.1/p/a.jpg");
        receive(http_response(picture_fixture(c.file)));
        EXPECT_EQ(check(), c.result);
        EXPECT_EQ(app.counters.verified, c.verified);
        EXPECT_EQ(app.counters.pictures, c.pictures);
        EXPECT_EQ(app.counters.failedVerify, c.failed);
        const std::vector<LinkRecord> lines = link_lines();
        // Rewritten lines carry the measured width; the Hunt fail row's line keeps 0.
        EXPECT_EQ(lines.back().width, c.line_rewritten ? link().width : 0);
        EXPECT_EQ(lines.back().kind, link().kind);
        // The UI counters are compared only for rows that ended, since those are the ones expected
        // to refresh them.
        if (c.result == PictureCheck::Ended) {
            EXPECT_EQ(ui.last_counters.verified, c.verified);
        }
    }
}

// A link that already has a stored line is rewritten in place, so the file keeps one line. A
// queued link with offset 0 is appended and then learns its offset. With updatelib set, the source
// page goes into default.lib.
TEST_F(PictureCheckTest, StoredPictureIsRewrittenAndQueuedPictureAppendedOnce) {
    app.project.updatelib = 1;
    fetch("http://127.0.0.1/p/stored.jpg");
    receive(http_response(picture_fixture("jpeg-300x300.jpg")));
    EXPECT_EQ(check(), PictureCheck::Ended);
    std::vector<LinkRecord> lines = link_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, LINK_KIND_PICTURE | KIND_VERIFIED);
    EXPECT_EQ(lines[0].width, 300);

    LinkRecord& queued = fetch("http://127.0.0.1/p/queued.jpg", false);
    ASSERT_EQ(queued.offset, 0);
    receive(http_response(picture_fixture("jpeg-300x300.jpg")));
    EXPECT_EQ(check(), PictureCheck::Ended);
    lines = link_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].url, "http://127.0.0.1/p/queued.jpg");
    EXPECT_EQ(lines[1].kind, LINK_KIND_PICTURE | KIND_VERIFIED);
    EXPECT_EQ(lines[1].height, 300);
    // The record now knows its line: a later change rewrites it in place.
    EXPECT_GE(queued.offset, 1);

    // Both pictures come from the same page: it enters the library once.
    const std::string library = testing::read_file("default.lib");
    EXPECT_NE(library.find("<1>http://127.0.0.1/gallery.htm<2>"), std::string::npos);
    // The second search starts just after the first match, so npos means the page appears only
    // once.
    EXPECT_EQ(library.find("gallery.htm", library.find("gallery.htm") + 1), std::string::npos);
}

}  // namespace
}  // namespace snaphound
