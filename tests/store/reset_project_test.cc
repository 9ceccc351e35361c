/*
 * Tests that resetting a hunt file rewrites the project so that it keeps only the links worth
 * visiting again, and leaves the file and the loaded project untouched when the reset fails. The
 * fixture points the app at "p.hnt" with library use and update switched off. write_mixed_project
 * writes a header, eight link lines and an unterminated last line. Each test then loads the
 * project, calls reset_hunt_file, and checks the rewritten file through links_in, along with the
 * app's counters, address set and messages.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "links/hunt_file_ops.h"
#include "links/reset_project.h"
#include "store_fixture.h"
#include "support/files.h"

namespace snaphound::testing {
namespace {

class ResetProject : public StoreTest {
protected:
    // Library use and update start off, so nothing from "p.lib" feeds into a reset unless a test
    // turns it on.
    void SetUp() override {
        StoreTest::SetUp();
        app.project_path = "p.hnt";
        app.project.uselib = 0;
        app.project.updatelib = 0;
    }

    // A project with one line of every fate.
    std::string write_mixed_project() {
        // Four of these lines are expected to survive: the visited page, the saved picture, the
        // timed-out movie and the pending page. The bad, unrelated and reserved pages and the
        // second visited.html are expected to be dropped.
        const std::vector<std::string> links = {
            line_of("http://127.0.0.1/visited.html", KIND_PAGE | KIND_GALLERY | KIND_HEADER_SEEN,
                    STATUS_VISITED | STATUS_IN_LIBRARY),
            line_of("http://127.0.0.1/bad.html", KIND_PAGE, STATUS_BAD | STATUS_VISITED),
            line_of("http://127.0.0.1/unrelated.html", KIND_PAGE,
                    STATUS_VISITED | STATUS_UNRELATED),
            line_of("http://127.0.0.1/reserved.html", KIND_PAGE | KIND_RESERVED, 0),
            line_of("http://127.0.0.1/saved.jpg", LINK_KIND_PICTURE | KIND_VERIFIED, STATUS_SAVED,
                    640, 480),
            line_of("http://127.0.0.1/visited.html", KIND_PAGE, 0),
            line_of("http://127.0.0.1/m.mpg", LINK_KIND_MOVIE, STATUS_TIMED_OUT),
            line_of("http://127.0.0.1/pending.html", KIND_PAGE, 0),
        };
        // The last entry has too few fields and no newline, and it is not expected among the kept
        // links.
        const std::string text =
            format_project_header(app.project) + body_of(links) +
            "partial<1>http://127.0.0.1/cut.html<2>    4<3>    0<4>    0<5>    0<6>x";
        write_file("p.hnt", text);
        // The exact text is returned so that the failure test can compare the file byte for byte
        // afterwards.
        return text;
    }
};

TEST_F(ResetProject, KeepsOnlyLinksWorthVisitingAgain) {
    write_mixed_project();
    ASSERT_TRUE(load_project(app));
    app.settings.modrep = 0;
    ASSERT_TRUE(reset_hunt_file(app));

    const std::vector<LinkRecord> kept = links_in("p.hnt");
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].url, "http://127.0.0.1/visited.html");
    // The gallery and visited marks are expected to be stripped, while the header-seen and
    // in-library marks stay.
    EXPECT_EQ(kept[0].kind, KIND_PAGE | KIND_HEADER_SEEN);
    EXPECT_EQ(kept[0].status, STATUS_IN_LIBRARY);
    EXPECT_EQ(kept[1].url, "http://127.0.0.1/saved.jpg");
    // The picture loses its verified mark and its saved status, but keeps its 640x480 size and its
    // source page.
    EXPECT_EQ(kept[1].kind, LINK_KIND_PICTURE);
    EXPECT_EQ(kept[1].status, 0u);
    EXPECT_EQ(kept[1].width, 640);
    EXPECT_EQ(kept[1].height, 480);
    EXPECT_EQ(kept[1].source, "http://127.0.0.1/src.html");
    EXPECT_EQ(kept[2].url, "http://127.0.0.1/m.mpg");
    EXPECT_EQ(kept[2].status, 0u);
    EXPECT_EQ(kept[3].url, "http://127.0.0.1/pending.html");

    // Two pages (visited.html and pending.html), one picture and one movie remain, and the
    // verified count drops to zero.
    EXPECT_EQ(app.counters.links, 2);
    EXPECT_EQ(app.counters.pictures, 1);
    EXPECT_EQ(app.counters.movies, 1);
    EXPECT_EQ(app.counters.verified, 0);
    EXPECT_EQ(app.settings.modrep, 1);
    // Scanning restarts at the first link, just past the fixed-size header.
    EXPECT_EQ(app.hunt_file.scan_position, static_cast<std::int64_t>(PROJECT_HEADER_SIZE));
    EXPECT_FALSE(file_exists("shound.tmp"));
    EXPECT_FALSE(file_exists("p.hnt.new"));
    // The address set is rebuilt from the kept links only, so the dropped bad.html is no longer
    // known.
    EXPECT_TRUE(app.url_set.contains("http://127.0.0.1/m.mpg"));
    EXPECT_FALSE(app.url_set.contains("http://127.0.0.1/bad.html"));

    // The new file loads to the same counts.
    const HuntCounters after_reset = app.counters;
    // A fresh load of the rewritten file must recount to the same totals that the reset left
    // behind.
    ASSERT_TRUE(load_project(app));
    EXPECT_EQ(app.counters.links, after_reset.links);
    EXPECT_EQ(app.counters.pictures, after_reset.pictures);
    EXPECT_EQ(app.counters.shown_pending(), 2);
}

// The library names pending.html with the title "Lib". With uselib on, that entry goes first, and
// the project's own pending.html is not added a second time, so there are still four links and two
// pages.
TEST_F(ResetProject, LibraryPagesComeFirstAndAreNotDuplicated) {
    write_mixed_project();
    write_file("p.lib",
               "Lib<1>http://127.0.0.1/pending.html<2>    0<3>   64<4>    0<5>    "
               "0<6>s<7>1<8>0<9>0<10>2<11>x<12>0<13>\n");
    ASSERT_TRUE(load_project(app));
    app.project.uselib = 1;
    ASSERT_TRUE(reset_hunt_file(app));
    const std::vector<LinkRecord> kept = links_in("p.hnt");
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].url, "http://127.0.0.1/pending.html");
    EXPECT_EQ(kept[0].title, "Lib");
    EXPECT_EQ(kept[1].url, "http://127.0.0.1/visited.html");
    EXPECT_EQ(app.counters.links, 2);
}

// Each way the reset can fail leaves the project file exactly as it was,
// and the project loaded as before.
TEST_F(ResetProject, FailuresLeaveTheProjectUnchanged) {
    // Each case blocks one file the reset needs and names the message it should report.
    struct Case {
        const char* blocked;  // made a directory so that it cannot be opened as a file
        const char* message;
    };
    const Case cases[] = {
        {"shound.tmp", "Error reading temporary file 'shound.tmp'"},
        {"p.hnt.new", "Unable to open file 'p.hnt.new'"},
    };
    for (const Case& c : cases) {
        const std::string before = write_mixed_project();
        // A directory at that path cannot be opened as a file, which makes that step of the reset
        // fail.
        ASSERT_EQ(::mkdir(c.blocked, 0755), 0);
        ui.messages.clear();
        ASSERT_TRUE(load_project(app));
        const HuntCounters loaded = app.counters;

        EXPECT_FALSE(reset_hunt_file(app)) << c.blocked;
        // The project file must be byte-identical to what was written before the reset.
        EXPECT_EQ(read_file("p.hnt"), before) << c.blocked;
        ASSERT_FALSE(ui.messages.empty()) << c.blocked;
        EXPECT_EQ(ui.messages.front(),
                  std::make_pair(std::string("Error"), std::string(c.message)));
        EXPECT_EQ(app.project_path, "p.hnt");
        // The counters and address set still reflect the load, so bad.html remains known.
        EXPECT_EQ(app.counters.links, loaded.links) << c.blocked;
        EXPECT_EQ(app.counters.badLinks, loaded.badLinks) << c.blocked;
        EXPECT_TRUE(app.url_set.contains("http://127.0.0.1/bad.html")) << c.blocked;
        // The directory is removed so that the next case starts with the path free.
        ASSERT_EQ(::rmdir(c.blocked), 0) << c.blocked;
    }
}

// With no project file, the reset fails at the same step as a blocked temporary file and reports
// the same message.
TEST_F(ResetProject, MissingProjectIsAScratchFailure) {
    app.project_path = "absent.hnt";
    EXPECT_FALSE(reset_hunt_file(app));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front().second, "Error reading temporary file 'shound.tmp'");
}

// A hunt marked running is stopped by the reset, and the scheduler's halt flag is left cleared
// afterwards.
TEST_F(ResetProject, RunningHuntIsStoppedFirst) {
    write_mixed_project();
    ASSERT_TRUE(load_project(app));
    app.running = true;
    ASSERT_TRUE(reset_hunt_file(app));
    EXPECT_FALSE(app.running);
    EXPECT_FALSE(app.scheduler.halt);
}

}  // namespace
}  // namespace snaphound::testing
