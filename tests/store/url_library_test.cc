/*
 * Tests the URL library kept in "p.lib". They check the exact line add_library_entry writes for a
 * page, that a picture is recorded as its source page once per hunt, and each condition that
 * suppresses an entry. They also check how load_library_into_hunt merges library pages into the
 * project file and the address set, and how the library chain is read, rewritten, deleted when
 * empty, and left intact when a write fails.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/hound_slot.h"
#include "links/hunt_file_ops.h"
#include "store/url_library.h"
#include "store_fixture.h"
#include "support/files.h"

namespace snaphound::testing {
namespace {

class UrlLibrary : public StoreTest {
protected:
    // The page counters, content size and last-modified header set here are the values expected to
    // appear in the page entry line.
    void SetUp() override {
        StoreTest::SetUp();
        app.project_path = "p.hnt";
        app.counters.pagePictures = 3;
        app.counters.pageMovies = 1;
        app.counters.pageLinks = 12;
        app.last_content_size = 2048;
        app.last_modified = "Tue, 01 Dec 2026 10:00:00 GMT";
        slot.link = std::make_unique<LinkRecord>(
            link_of("http://127.0.0.1/gallery.html", KIND_PAGE, STATUS_VISITED));
        slot.link->title = "Gallery";
    }
    HoundSlot slot;
};

TEST_F(UrlLibrary, PageEntryLine) {
    add_library_entry(app, slot, false);
    const std::string text = read_file("p.lib");
    // The title is padded to 50 characters (7 letters plus 43 spaces), followed by fields <1> to
    // <13>: the address, fixed numbers, the source page, the 3, 1, 0 and 12 counts, a timestamp
    // matched only by shape, the size 2048 and the last-modified text.
    const std::regex line(
        "Gallery {43}<1>http://127\\.0\\.0\\.1/gallery\\.html<2>    0<3>   64<4>    0<5>    0"
        "<6>http://127\\.0\\.0\\.1/src\\.html<7>3<8>1<9>0<10>12"
        "<11>\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d<12>2048<13>Tue, 01 Dec 2026 10:00:00 GMT\n");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    // Writing the entry also marks the link as being in the library.
    EXPECT_TRUE(slot.link->status & STATUS_IN_LIBRARY);
}

// A picture is recorded under its source page with an empty source field (the "<6><7>" below). A
// second picture from the same page adds nothing while library_set remembers that page.
TEST_F(UrlLibrary, PictureEntryIsItsSourcePageOncePerHunt) {
    slot.link = std::make_unique<LinkRecord>(
        link_of("http://127.0.0.1/a.jpg", LINK_KIND_PICTURE | KIND_VERIFIED, 0));
    add_library_entry(app, slot, true);
    slot.link->url = "http://127.0.0.1/b.jpg";
    add_library_entry(app, slot, true);

    const std::vector<std::string> chain = read_library_chain("p.lib");
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_NE(chain[0].find("<1>http://127.0.0.1/src.html<2>"), std::string::npos);
    EXPECT_NE(chain[0].find("<6><7>"), std::string::npos);

    // Clearing library_set lets the same source page be added again, so the chain grows to two
    // entries.
    app.library_set.clear();  // a new hunt
    add_library_entry(app, slot, true);
    EXPECT_EQ(read_library_chain("p.lib").size(), 2u);
}

// Each case gives one reason no entry may be written. A fresh AppState and slot per case keep
// earlier cases from leaking in.
TEST_F(UrlLibrary, EntriesThatAreNotWritten) {
    struct Case {
        const char* what;
        void (*arrange)(AppState&, LinkRecord&);
        bool from_picture;
    };
    const Case cases[] = {
        {"update-library off", [](AppState& a, LinkRecord&) { a.project.updatelib = 0; }, false},
        {"no project", [](AppState& a, LinkRecord&) { a.project_path.clear(); }, false},
        {"reserved", [](AppState&, LinkRecord& r) { r.kind |= KIND_RESERVED; }, false},
        {"ftpsearch", [](AppState&, LinkRecord& r) { r.url = "http://ftpsearch.127.0.0.1/"; },
         false},
        {"verify run", [](AppState& a, LinkRecord&) { a.hunt_mode = HuntMode::Verify; }, false},
        {"download option", [](AppState& a, LinkRecord&) { a.project.download = 1; }, false},
        {"picture without source", [](AppState&, LinkRecord& r) { r.source.clear(); }, true},
        {"picture with no-source mark", [](AppState&, LinkRecord& r) { r.source = NO_SOURCE; },
         true},
    };
    for (const Case& c : cases) {
        RecordingUi case_ui;
        AppState a(case_ui);
        a.project_path = "p.hnt";
        HoundSlot s;
        s.link = std::make_unique<LinkRecord>(link_of("http://127.0.0.1/g.html", KIND_PAGE, 0));
        c.arrange(a, *s.link);
        add_library_entry(a, s, c.from_picture);
        EXPECT_FALSE(file_exists("p.lib")) << c.what;
        EXPECT_FALSE(s.link->status & STATUS_IN_LIBRARY) << c.what;
    }
}

// The library holds a known page, new.html twice (once ending in CR/LF), a line with too few
// fields and a line with an empty address. Only one new.html line is expected to be appended to
// the project, cut after its <6> field. The header and existing body must stay unchanged.
TEST_F(UrlLibrary, MergeAppendsUnknownPagesAtTheEnd) {
    const std::string body = body_of({line_of("http://127.0.0.1/known.html", KIND_PAGE, 0)});
    write_project("p.hnt", ProjectSettings{}, body);
    ASSERT_TRUE(load_project(app));
    const long links_before = app.counters.links;
    write_file("p.lib", std::string(50, 'K') +
                            "<1>http://127.0.0.1/known.html<2>    0<3>   64<4>    0<5>    "
                            "0<6>s<7>1<8>0<9>0<10>2<11>x<12>0<13>\n" +
                            std::string(50, 'N') +
                            "<1>http://127.0.0.1/new.html<2>    0<3>   64<4>    0<5>    "
                            "0<6>s<7>1<8>0<9>0<10>2<11>x<12>0<13>\r\n" +
                            std::string(50, 'N') +
                            "<1>http://127.0.0.1/new.html<2>    0<3>   64<4>    0<5>    "
                            "0<6>s<7>1<8>0<9>0<10>2<11>x<12>0<13>\n" +
                            "short<1>http://127.0.0.1/nocopy.html<2>\n" +
                            "empty<1><2>    0<3>   64<4>    0<5>    0<6>s<7>\n");
    load_library_into_hunt(app);

    const std::string text = read_file("p.hnt");
    ASSERT_EQ(text.substr(0, PROJECT_HEADER_SIZE + body.size()),
              format_project_header(app.project) + body);
    EXPECT_EQ(text.substr(PROJECT_HEADER_SIZE + body.size()),
              std::string(50, 'N') +
                  "<1>http://127.0.0.1/new.html<2>    0<3>   64<4>    0<5>    0<6>s\n");
    // The project gains exactly one link, so the duplicate new.html was not appended twice.
    EXPECT_EQ(app.counters.links, links_before + 1);
    std::int64_t value = 0;
    // The short line adds no project line, but its address is still recorded in the set with the
    // value -1.
    ASSERT_TRUE(app.url_set.find_value("http://127.0.0.1/nocopy.html", value));
    EXPECT_EQ(value, -1);

    // With only update-library on, addresses become known without a line.
    write_project("p.hnt", ProjectSettings{}, body);
    ASSERT_TRUE(load_project(app));
    app.project.uselib = 0;
    load_library_into_hunt(app);
    // No bytes are appended, yet the library's addresses still enter the address set.
    EXPECT_EQ(read_file("p.hnt").size(), PROJECT_HEADER_SIZE + body.size());
    EXPECT_TRUE(app.url_set.contains("http://127.0.0.1/new.html"));
}

TEST_F(UrlLibrary, ChainReadAndWrittenBack) {
    // Reading trims trailing spaces and CR, and drops the empty line and the line that has no
    // "<13>" marker.
    write_file("p.lib", "one<13>a  \r\nno end marker\n\ntwo<13>b\n");
    EXPECT_EQ(read_library_chain("p.lib"), (std::vector<std::string>{"one<13>a", "two<13>b"}));

    // Writing skips empty entries and ends each kept entry with a plain newline.
    ASSERT_TRUE(write_library_chain(app, {"one<13>a", "", "three<13>c"}));
    EXPECT_EQ(read_file("p.lib"), "one<13>a\nthree<13>c\n");

    // Writing an empty chain deletes the file, and reading a missing file gives an empty chain.
    ASSERT_TRUE(write_library_chain(app, {}));
    EXPECT_FALSE(file_exists("p.lib"));
    EXPECT_TRUE(read_library_chain("p.lib").empty());
}

TEST_F(UrlLibrary, UnwritableLibraryIsReported) {
    write_file("p.lib", "old<13>x\n");
    // Blocking "p.lib.partial" with a directory makes the write fail, and the old library must
    // survive unchanged.
    ASSERT_EQ(::mkdir("p.lib.partial", 0755), 0);
    EXPECT_FALSE(write_library_chain(app, {"new<13>y"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].second, "Unable To Write Library database file");
    EXPECT_EQ(read_file("p.lib"), "old<13>x\n");
}

}  // namespace
}  // namespace snaphound::testing
