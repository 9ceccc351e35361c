/*
 * Exercises the project file operations, running each test in a temporary directory with a
 * RecordingUi that keeps the messages shown and a fresh AppState whose project file defaults to
 * default.hnt. The file is opened or created, and the scan position is set past its header. Link
 * lines are appended, and each append returns the line's offset. A later rewrite uses that offset
 * to change the line in place. store_admitted_link ties these together with the URL set, the
 * keyword-hit queue and the picture queue, and link_lines reads back whatever parses as link
 * lines.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "shell/app_state.h"
#include "store/project_file.h"
#include "support/link_lines.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::read_file;
using testing::RecordingUi;
using testing::TempDirTest;
using testing::write_file;

LinkRecord link(const std::string& title, const std::string& url, std::uint32_t kind,
                const std::string& source = "http://h.example/") {
    LinkRecord r;
    r.title = title;
    r.url = url;
    r.kind = kind;
    r.source = source;
    return r;
}

using testing::link_lines;

class HuntFileTest : public TempDirTest {
protected:
    RecordingUi ui;
    AppState app{ui};
};

// A missing default.hnt is created holding exactly the header formatted from the project, and
// scanning starts right after that header. No message is shown.
TEST_F(HuntFileTest, OpeningCreatesAMissingProjectWithItsHeader) {
    app.project.url = "http://h.example/";
    app.settings.modrep = 0;
    ASSERT_TRUE(open_hunt_file(app));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(app.hunt_file.scan_position, static_cast<std::int64_t>(PROJECT_HEADER_SIZE));
    close_hunt_file(app);
    EXPECT_FALSE(app.hunt_file.is_open());
    EXPECT_EQ(read_file("default.hnt"), format_project_header(app.project));
}

// The scan position lands just past the "BODY=" line: "OWNER=x\n" is 8 bytes and "BODY=\n" is 6,
// giving 14.
TEST_F(HuntFileTest, OpeningAnExistingFileSetsScanPositionPastBody) {
    write_file("mine.hnt", "OWNER=x\nBODY=\nrest\n");
    app.project_path = "mine.hnt";
    ASSERT_TRUE(open_hunt_file(app));
    EXPECT_EQ(app.hunt_file.scan_position, 14);
    // Already open: the position the scheduler has reached is kept.
    app.hunt_file.scan_position = 19;
    ASSERT_TRUE(open_hunt_file(app));
    EXPECT_EQ(app.hunt_file.scan_position, 19);
    close_hunt_file(app);

    write_file("nobody.hnt", "no body line\n");
    app.project_path = "nobody.hnt";
    ASSERT_TRUE(open_hunt_file(app));
    // With no BODY line, scanning starts at the end of the 13-byte file, and the file is left
    // unchanged.
    EXPECT_EQ(app.hunt_file.scan_position, 13);  // the end of the file
    EXPECT_EQ(read_file("nobody.hnt"), "no body line\n");
}

// A directory named like the project cannot be opened as a file. Opening fails with one Error
// message naming it, and a later append returns -1.
TEST_F(HuntFileTest, AFileThatCanBeNeitherOpenedNorCreatedIsReported) {
    ASSERT_EQ(::mkdir("cars.hnt", 0755), 0);
    app.project_path = "cars.hnt";
    EXPECT_FALSE(open_hunt_file(app));
    EXPECT_FALSE(app.hunt_file.is_open());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_EQ(ui.messages[0].second, "Unable to open file 'cars.hnt'");
    EXPECT_EQ(append_link_line(app, link("t", "http://h.example/a.htm", KIND_PAGE)), -1);
}

TEST_F(HuntFileTest, AppendReturnsTheOffsetOfEachNewLine) {
    ASSERT_TRUE(open_hunt_file(app));
    app.settings.modrep = 0;
    const std::int64_t first =
        append_link_line(app, link("A", "http://h.example/a.htm", KIND_PAGE));
    const std::int64_t second =
        append_link_line(app, link("B", "http://h.example/b.htm", KIND_PAGE));
    // On the default header the body starts at 680. The first line takes 128 bytes (89 + 22 + 17),
    // so the second starts at 808. Appending sets modrep to 1.
    EXPECT_EQ(first, 680);
    EXPECT_EQ(second, 680 + 89 + 22 + 17);
    EXPECT_EQ(app.settings.modrep, 1);
    const std::string bytes = read_file("default.hnt");
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(second), 1), "B");
    EXPECT_EQ(link_lines("default.hnt").size(), 2u);
}

// The body ends in a cut-off line with no LF. The append writes an LF first, so the new line
// starts one byte past the old end, and only the new line reads back as a link line.
TEST_F(HuntFileTest, AppendAfterACutOffLastLineStartsALineOfItsOwn) {
    const std::string header = format_project_header(app.project);
    const std::string cut = "Half<1>http://h.example/half.htm<2>    4<3>";
    write_file("default.hnt", header + cut);
    ASSERT_TRUE(open_hunt_file(app));
    const std::int64_t offset =
        append_link_line(app, link("New", "http://h.example/new.htm", KIND_PAGE));
    EXPECT_EQ(offset, static_cast<std::int64_t>(header.size() + cut.size() + 1));
    std::vector<LinkRecord> lines = link_lines("default.hnt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].url, "http://h.example/new.htm");
}

class RewriteTest : public HuntFileTest {
protected:
    // The file is opened once here; stored() keeps the offset returned by append in the record,
    // because rewrite_link_line finds the line by it.
    void SetUp() override {
        HuntFileTest::SetUp();
        ASSERT_TRUE(open_hunt_file(app));
    }
    // Appends a line and returns the record as a reader would get it back.
    LinkRecord stored(LinkRecord r) {
        r.offset = append_link_line(app, r);
        EXPECT_GT(r.offset, 0);
        return r;
    }
    // Returns everything after the line that starts at r.offset, for checking that a rewrite did
    // not touch later lines.
    std::string next_line_after(const LinkRecord& r) {
        const std::string bytes = read_file("default.hnt");
        const std::size_t end = bytes.find('\n', static_cast<std::size_t>(r.offset));
        return bytes.substr(end + 1);
    }
};

// Rewriting changes the kind, status and size of the first line. The file size stays the same, the
// next line stays byte-identical, and modrep is set to 1.
TEST_F(RewriteTest, RewriteChangesOnlyItsOwnLine) {
    LinkRecord a = stored(link("Boats", "http://h.example/a.jpg", LINK_KIND_PICTURE));
    LinkRecord b = stored(link("Next", "http://h.example/b.htm", KIND_PAGE));
    const std::string b_line = format_link_line(b);
    const std::size_t size_before = read_file("default.hnt").size();

    app.settings.modrep = 0;
    a.kind |= KIND_VERIFIED;
    a.status = STATUS_SAVED;
    a.width = 640;
    a.height = 480;
    rewrite_link_line(app, a);
    EXPECT_EQ(app.settings.modrep, 1);
    EXPECT_EQ(read_file("default.hnt").size(), size_before);
    EXPECT_EQ(next_line_after(a), b_line);
    std::vector<LinkRecord> lines = link_lines("default.hnt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, LINK_KIND_PICTURE | KIND_VERIFIED);
    EXPECT_EQ(lines[0].status, STATUS_SAVED);
    EXPECT_EQ(lines[0].width, 640);
    EXPECT_EQ(lines[1].url, "http://h.example/b.htm");
}

// Out-of-range numbers are forced into their fields: width -7 becomes 0, height 1234567 becomes
// 99999, and status and kind keep their low 16 bits (0x7FFFF008 becomes 0xF008). The following
// line is unchanged.
TEST_F(RewriteTest, HostileNumbersStayInsideTheirFields) {
    LinkRecord a = stored(link("Pic", "http://h.example/a.jpg", LINK_KIND_PICTURE));
    LinkRecord b = stored(link("Next", "http://h.example/b.htm", KIND_PAGE));
    const std::string rest = next_line_after(a);
    a.width = -7;
    a.height = 1234567;
    a.status = 0xFFFFFFFFu;
    a.kind = 0x7FFFF008u;
    rewrite_link_line(app, a);
    EXPECT_EQ(next_line_after(a), rest);
    std::vector<LinkRecord> lines = link_lines("default.hnt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].width, 0);
    EXPECT_EQ(lines[0].height, 99999);
    EXPECT_EQ(lines[0].status, 0xFFFFu);
    EXPECT_EQ(lines[0].kind, 0xF008u);
}

// The appended address is 1521 characters long. The rewrite keeps the file size and cuts the
// address to 999 characters, so the rest of the old line becomes a fragment that does not parse. b
// stays intact at its own offset.
TEST_F(RewriteTest, AnAddressOver999CharactersIsCutAndLeavesASkippedFragment) {
    const std::string long_url = "http://h.example/" + std::string(1500, 'p') + ".htm";
    LinkRecord a = stored(link("Long", long_url, KIND_PAGE));
    LinkRecord b = stored(link("Next", "http://h.example/b.htm", KIND_PAGE));
    const std::string before = read_file("default.hnt");

    a.status = STATUS_VISITED;
    rewrite_link_line(app, a);
    const std::string after = read_file("default.hnt");
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(static_cast<std::size_t>(b.offset)), format_link_line(b));
    std::vector<LinkRecord> lines = link_lines("default.hnt");
    ASSERT_EQ(lines.size(), 2u);  // the fragment is not a link line
    EXPECT_EQ(lines[0].url, long_url.substr(0, 999));
    EXPECT_EQ(lines[0].status, STATUS_VISITED);
    EXPECT_EQ(lines[1].url, b.url);
}

// A rewrite that would be longer than the line it replaces writes nothing, so the file stays
// byte-identical. Trimming the padded source only shortens the line, so c's rewrite does go
// through.
TEST_F(RewriteTest, ARecordLongerThanItsLineLeavesTheFileAlone) {
    LinkRecord a = stored(link("A", "http://h.example/a.htm", KIND_PAGE));
    stored(link("B", "http://h.example/b.htm", KIND_PAGE));
    const std::string before = read_file("default.hnt");
    a.url += "/longer";
    a.status = STATUS_VISITED;
    rewrite_link_line(app, a);
    EXPECT_EQ(read_file("default.hnt"), before);

    // Source padding is trimmed, which only ever makes the line shorter.
    LinkRecord c = stored(link("C", "http://h.example/c.htm", KIND_PAGE, "  http://h.example/  "));
    c.status = STATUS_BAD;
    rewrite_link_line(app, c);
    std::vector<LinkRecord> lines = link_lines("default.hnt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].status, STATUS_BAD);
    EXPECT_EQ(lines[2].source, "http://h.example/");
}

// Only a body line of a link kind is ever rewritten. An unwritten offset, the no-line offset, a
// seed or an upgrade index at the first line's offset 680, and offset 200 inside the header all
// leave the file unchanged.
TEST_F(RewriteTest, RecordsWithoutALineAreNeverWritten) {
    stored(link("A", "http://h.example/a.htm", KIND_PAGE));
    const std::string before = read_file("default.hnt");
    LinkRecord r = link("X", "http://h.example/x.htm", KIND_PAGE);
    struct Case {
        std::int64_t offset;
        std::uint32_t kind;
    } cases[] = {
        {OFFSET_UNWRITTEN, KIND_PAGE},     // a queued picture or service fetch
        {OFFSET_NO_LINE, LINK_KIND_SEED},  // a seed
        {680, LINK_KIND_SEED},
        {680, LINK_KIND_UPGRADE_INDEX},
        {200, KIND_PAGE},  // inside the header
    };
    for (const Case& c : cases) {
        r.offset = c.offset;
        r.kind = c.kind;
        rewrite_link_line(app, r);
        EXPECT_EQ(read_file("default.hnt"), before) << c.offset << " " << c.kind;
    }
}

class StoreLinkTest : public HuntFileTest {
protected:
    // Opens the file and installs a one-word keyword list, "boat", marked as built.
    void SetUp() override {
        HuntFileTest::SetUp();
        ASSERT_TRUE(open_hunt_file(app));
        app.keyword_list.words[0] = "boat";
        app.keyword_list.count = 1;
        app.keyword_list.built = true;
    }
    // Looks up the value stored for the address in url_set. The value is -99 when the address is
    // absent, and that case also records a failure.
    std::int64_t value_in_set(const std::string& url) {
        std::int64_t value = -99;
        EXPECT_TRUE(app.url_set.find_value(url, value)) << url;
        return value;
    }
};

// The three links are appended in call order, and an empty source is written as "******". url_set
// maps each address to its line offset. Only Boats.htm is queued as a keyword hit: Cars has no
// keyword, and the movie is not a page.
TEST_F(StoreLinkTest, PageLinksAreAppendedWithTheirSourceAndKeywordHitsQueued) {
    app.settings.modrep = 0;
    const std::int64_t hit =
        store_admitted_link(app, "http://h.example/index.htm",
                            link("Sailing", "http://h.example/Boats.htm", KIND_PAGE, ""));
    const std::int64_t plain =
        store_admitted_link(app, "", link("Cars", "http://h.example/cars.htm", KIND_PAGE, ""));
    const std::int64_t movie =
        store_admitted_link(app, "http://h.example/",
                            link("Boat film", "http://h.example/boat.mpg", LINK_KIND_MOVIE, ""));
    EXPECT_EQ(hit, 680);
    EXPECT_GT(plain, hit);
    EXPECT_GT(movie, plain);
    EXPECT_EQ(app.settings.modrep, 1);

    std::vector<LinkRecord> lines = link_lines("default.hnt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].source, "http://h.example/index.htm");
    EXPECT_EQ(lines[1].source, "******");
    EXPECT_EQ(value_in_set("http://h.example/Boats.htm"), hit);
    EXPECT_EQ(value_in_set("http://h.example/boat.mpg"), movie);

    // Only the page whose address or title holds the first keyword (any case).
    ASSERT_EQ(app.scheduler.keyword_hit_queue.size(), 1u);
    EXPECT_EQ(app.scheduler.keyword_hit_queue.front()->offset, hit);
    EXPECT_TRUE(app.scheduler.picture_queue.empty());
}

// A page is not queued as a keyword hit without a title, even with "boats" in its address, nor
// once the first keyword is empty. Both lines are still written.
TEST_F(StoreLinkTest, KeywordHitsNeedATitleAndAFirstKeyword) {
    store_admitted_link(app, "", link("", "http://h.example/boats1.htm", KIND_PAGE));
    app.keyword_list.words[0].clear();
    store_admitted_link(app, "", link("Boats", "http://h.example/boats2.htm", KIND_PAGE));
    EXPECT_TRUE(app.scheduler.keyword_hit_queue.empty());
    EXPECT_EQ(link_lines("default.hnt").size(), 2u);
}

// In a hunt with verify on, a picture is not written. It waits in picture_queue with offset 0 and
// the given source, and url_set maps its address to 0. It is written at once when already
// verified, during a Verify run, or with both verify and download off.
TEST_F(StoreLinkTest, PicturesWaitInMemoryOnlyWhileHuntingWithACheck) {
    app.project.verify = 1;
    const std::int64_t queued =
        store_admitted_link(app, "http://h.example/g.htm",
                            link("Boat", "http://h.example/a.jpg", LINK_KIND_PICTURE, ""));
    EXPECT_EQ(queued, 0);
    EXPECT_TRUE(link_lines("default.hnt").empty());
    ASSERT_EQ(app.scheduler.picture_queue.size(), 1u);
    const LinkRecord& waiting = *app.scheduler.picture_queue.front();
    EXPECT_EQ(waiting.offset, 0);
    EXPECT_EQ(waiting.url, "http://h.example/a.jpg");
    EXPECT_EQ(waiting.title, "Boat");
    EXPECT_EQ(waiting.source, "http://h.example/g.htm");
    EXPECT_EQ(value_in_set("http://h.example/a.jpg"), 0);
    EXPECT_TRUE(app.scheduler.keyword_hit_queue.empty());

    // Already verified, or found during a verify run, or with no check asked
    // for: written at once.
    LinkRecord verified = link("V", "http://h.example/v.jpg", LINK_KIND_PICTURE | KIND_VERIFIED);
    EXPECT_GT(store_admitted_link(app, "", std::move(verified)), 0);
    app.hunt_mode = HuntMode::Verify;
    EXPECT_GT(store_admitted_link(app, "", link("W", "http://h.example/w.jpg", LINK_KIND_PICTURE)),
              0);
    app.hunt_mode = HuntMode::Hunt;
    app.project.verify = 0;
    app.project.download = 0;
    EXPECT_GT(store_admitted_link(app, "", link("X", "http://h.example/x.jpg", LINK_KIND_PICTURE)),
              0);
    EXPECT_EQ(link_lines("default.hnt").size(), 3u);
    EXPECT_EQ(app.scheduler.picture_queue.size(), 1u);
}

// With the file closed the append fails, so the call returns -1. The address is not added to
// url_set, and no keyword hit is queued even though "Boats" matches.
TEST_F(StoreLinkTest, ALinkThatCouldNotBeWrittenIsNotRemembered) {
    close_hunt_file(app);
    EXPECT_EQ(store_admitted_link(app, "", link("Boats", "http://h.example/boats.htm", KIND_PAGE)),
              -1);
    EXPECT_FALSE(app.url_set.contains("http://h.example/boats.htm"));
    EXPECT_TRUE(app.scheduler.keyword_hit_queue.empty());
}

}  // namespace
}  // namespace snaphound
