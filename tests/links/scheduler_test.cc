/*
 * Drives choose_next_link over a real project file in a temporary directory, to check which link
 * the scheduler hands to a fetch slot and in what order. The fixture opens the hunt file and notes
 * where its body starts, and the tests append hand-made link lines for the scheduler to scan from
 * scan_position. Service fetches and the picture queue come before the file, the start seed comes
 * before its lines, and engine seeds come after them; a keyword hit can move the read position
 * back. Other tests cover the filters that pass lines over, the rewrite in place during a verify
 * run, and what reset_scheduler_for_hunt clears or keeps.
 */
#include "links/scheduler.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "links/hunt_file_ops.h"
#include "links/link_record.h"
#include "page/keyword_query.h"
#include "shell/app_state.h"
#include "support/link_lines.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::read_file;
using testing::RecordingUi;
using testing::TempDirTest;

constexpr const char* PROJECT = "sched.hnt";
// The fetch slot most tests ask for and read the chosen record from.
constexpr int SLOT = 3;

// A link line laid out by hand, independently of the production formatter.
std::string line(std::string title, const std::string& url, int kind, int status = 0, int width = 0,
                 int height = 0, const std::string& source = "http://src.example.com/") {
    return testing::hand_made_link_line(std::move(title), url, kind, status, width, height, source);
}

class SchedulerTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        app.project_path = PROJECT;
        // Search off keeps engine seeds out of tests that do not set them up.
        app.project.search = 0;
        ASSERT_TRUE(open_hunt_file(app));
        // Kept so tests can check that the first appended line starts the body and that seeds
        // leave the scan position there.
        body_start = app.hunt_file.body_start;
    }
    void TearDown() override {
        close_hunt_file(app);
        TempDirTest::TearDown();
    }

    // Appends raw lines to the project file; returns the offset of each.
    std::vector<std::int64_t> add_lines(const std::vector<std::string>& lines) {
        std::FILE* file = app.hunt_file.file.get();
        std::vector<std::int64_t> offsets;
        for (const std::string& text : lines) {
            // Seeking to the end before each write both appends and lets ftello give the new
            // line's offset. The flush writes everything out before the scheduler reads.
            fseeko(file, 0, SEEK_END);
            offsets.push_back(ftello(file));
            std::fwrite(text.data(), 1, text.size(), file);
        }
        std::fflush(file);
        return offsets;
    }

    void use_query(const std::string& keywords) {
        app.project.keywords = keywords;
        // Keeps the keyword text and the built keyword list in step, as the scheduler and the
        // engine seeds read both.
        build_keyword_list(keywords, app.keyword_list);
    }

    // The address handed to SLOT, or "" when the scheduler has nothing.
    std::string next_url() {
        if (!choose_next_link(app, SLOT))
            return "";
        return app.slots[SLOT].link->url;
    }
    // Valid only after choose_next_link has succeeded and put a record into SLOT.
    LinkRecord& chosen() { return *app.slots[SLOT].link; }

    RecordingUi ui;
    AppState app{ui};
    std::int64_t body_start = 0;
};

TEST_F(SchedulerTest, WithoutSeedsTheFirstCallReadsTheFirstBodyLine) {
    const auto offsets =
        add_lines({line("", "http://a.example.com/", KIND_PAGE, STATUS_TIMED_OUT, 0, 0),
                   line("Second", "http://b.example.com/", KIND_PAGE)});
    // The body is empty before the append, so the first line starts exactly at body_start.
    ASSERT_EQ(offsets[0], body_start);

    ASSERT_TRUE(choose_next_link(app, SLOT));
    const LinkRecord& first = chosen();
    EXPECT_EQ(first.url, "http://a.example.com/");
    // An empty title is replaced when the line is handed out.
    EXPECT_EQ(first.title, "No Title");
    EXPECT_EQ(first.kind, KIND_PAGE);
    EXPECT_EQ(first.status, 0u) << "the time-out mark is never handed on";
    EXPECT_EQ(first.source, "http://src.example.com/");
    EXPECT_EQ(first.offset, offsets[0]);
    // Reading one line moves scan_position to the start of the next.
    EXPECT_EQ(app.hunt_file.scan_position, offsets[1]);

    EXPECT_EQ(next_url(), "http://b.example.com/");
    EXPECT_EQ(chosen().title, "Second");
    EXPECT_EQ(next_url(), "");
    EXPECT_EQ(next_url(), "") << "the end of the file stays the end";

    // A line appended later is read where the scan stopped.
    add_lines({line("Third", "http://c.example.com/", KIND_PAGE)});
    EXPECT_EQ(next_url(), "http://c.example.com/");
}

TEST_F(SchedulerTest, OpensTheHuntFileWhenClosed) {
    add_lines({line("Page", "http://a.example.com/", KIND_PAGE)});
    // With the file closed, choose_next_link opens it again before reading.
    close_hunt_file(app);
    EXPECT_EQ(next_url(), "http://a.example.com/");
    EXPECT_TRUE(app.hunt_file.is_open());
}

TEST_F(SchedulerTest, HaltAndStopAnswerNothing) {
    add_lines({line("Page", "http://a.example.com/", KIND_PAGE)});
    // Both flags are checked before anything is read, so the line is still there for the last
    // call.
    app.scheduler.halt = true;
    EXPECT_FALSE(choose_next_link(app, SLOT));
    app.scheduler.halt = false;
    app.stop_flag = true;
    EXPECT_FALSE(choose_next_link(app, SLOT));
    app.stop_flag = false;
    EXPECT_EQ(next_url(), "http://a.example.com/") << "nothing was consumed while halted";
}

// Each case's line is followed by a seed line, which every case's options
// let through: a candidate passed over lets the scan go on to the next line.
TEST_F(SchedulerTest, HuntFiltersPassLinesOver) {
    const std::string fallback = "http://next.example.com/boat.htm";
    struct Case {
        const char* name;
        std::string line;
        std::function<void(AppState&)> options;
        bool taken;
    };
    auto none = [](AppState&) {};
    // With the default settings, visited, bad and verified lines are passed over, and so are
    // picture and movie lines. A library line is taken even with recursion off and no keyword
    // match, as long as uselib is on. Recursion off passes ordinary pages over but not seeds. The
    // site filter compares hosts with exact case, while keywords match the title or the address
    // ignoring case. Unrelated pages are passed over except in the second sweep or when they are
    // seeds.
    const std::vector<Case> cases = {
        {"plain page", line("Boats", "http://p.example.com/boat/", KIND_PAGE), none, true},
        {"visited", line("Boats", "http://p.example.com/boat/", KIND_PAGE, STATUS_VISITED), none,
         false},
        {"picture line", line("Boat", "http://p.example.com/boat.jpg", LINK_KIND_PICTURE), none,
         false},
        {"movie line", line("Boat", "http://p.example.com/boat.mpg", LINK_KIND_MOVIE), none, false},
        {"bad", line("Boats", "http://p.example.com/boat/", KIND_PAGE, STATUS_BAD), none, false},
        {"verified", line("Boats", "http://p.example.com/boat/", KIND_PAGE | KIND_VERIFIED), none,
         false},
        {"library line, uselib on, unrelated, recurse off",
         line("Cars", "http://lib.example.com/cars/", 0, STATUS_IN_LIBRARY),
         [](AppState& a) { a.project.recurse = 0; }, true},
        {"library line, uselib off",
         line("Boats", "http://lib.example.com/boat/", KIND_PAGE, STATUS_IN_LIBRARY),
         [](AppState& a) { a.project.uselib = 0; }, false},
        {"recurse off", line("Boats", "http://p.example.com/boat/", KIND_PAGE),
         [](AppState& a) { a.project.recurse = 0; }, false},
        {"seed line, recurse off", line("Start", "http://p.example.com/", LINK_KIND_SEED),
         [](AppState& a) { a.project.recurse = 0; }, true},
        {"outside the site", line("Boats", "http://p.example.com/boat/", KIND_PAGE),
         [](AppState& a) { a.scheduler.site_filter = "next.example.com"; }, false},
        {"site filter is case-sensitive", line("Boats", "http://NEXT.example.com/boat/", KIND_PAGE),
         [](AppState& a) { a.scheduler.site_filter = "next.example.com"; }, false},
        {"inside the site", line("Boats", "http://next.example.com/boat/", KIND_PAGE),
         [](AppState& a) { a.scheduler.site_filter = "next.example.com"; }, true},
        {"blocked host",
         line("Boats", std::string("http://") + std::string(BLOCKED_HOST_FRAGMENT) + "net/boat/",
              KIND_PAGE),
         none, false},
        {"unrelated", line("Cars", "http://p.example.com/cars/", KIND_PAGE), none, false},
        {"keyword in the title only", line("Sail BOATS", "http://p.example.com/x/", KIND_PAGE),
         none, true},
        {"keyword in the address only", line("Pictures", "http://p.example.com/boats/", KIND_PAGE),
         none, true},
        {"unrelated in the second sweep", line("Cars", "http://p.example.com/cars/", KIND_PAGE),
         [](AppState& a) { a.scheduler.second_sweep = true; }, true},
        {"unrelated seed line", line("Start", "http://p.example.com/cars/", LINK_KIND_SEED), none,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh project file and fresh settings, so lines and options from
        // earlier cases cannot carry over. Search is switched off again after the settings are
        // replaced.
        TearDown();
        SetUp();
        app.project = ProjectSettings{};
        app.project.search = 0;
        reset_scheduler_for_hunt(app);
        use_query("boat");
        c.options(app);
        const auto offsets = add_lines({c.line, line("Start", fallback, LINK_KIND_SEED)});
        ASSERT_TRUE(choose_next_link(app, SLOT));
        // The chosen record's offset tells which of the two lines was taken.
        EXPECT_EQ(chosen().offset, c.taken ? offsets[0] : offsets[1]);
    }
}

TEST_F(SchedulerTest, StartSeedComesFirstInAHuntOnly) {
    // The project address is what produces the start seed.
    app.project.url = "http://start.example.com/";
    add_lines({line("Page", "http://a.example.com/", KIND_PAGE)});

    ASSERT_TRUE(choose_next_link(app, SLOT));
    EXPECT_EQ(chosen().title, "Start");
    EXPECT_EQ(chosen().url, "http://start.example.com/");
    EXPECT_EQ(chosen().kind, LINK_KIND_SEED);
    EXPECT_EQ(chosen().source, NO_SOURCE);
    EXPECT_EQ(chosen().offset, OFFSET_NO_LINE);
    // The start seed uses the first count of seed_counter, and engine seeds continue from there.
    EXPECT_EQ(app.scheduler.seed_counter, 1);
    EXPECT_EQ(app.hunt_file.scan_position, body_start) << "the seed is not read from the file";
    EXPECT_EQ(next_url(), "http://a.example.com/");
    EXPECT_EQ(next_url(), "");

    // A verify run never seeds.
    reset_scheduler_for_hunt(app);
    app.hunt_mode = HuntMode::Verify;
    // The reset keeps the read position, so it is moved back by hand. The run still ends with
    // nothing, because no seed is made and a verify run passes pages over.
    app.hunt_file.scan_position = body_start;
    EXPECT_EQ(next_url(), "");
    EXPECT_EQ(app.scheduler.seed_counter, 0);
}

TEST_F(SchedulerTest, PictureQueueGoesFirstAndUncountsThePicture) {
    app.project.url = "http://start.example.com/";
    add_lines({line("Page", "http://a.example.com/", KIND_PAGE)});
    auto picture = std::make_unique<LinkRecord>();
    picture->title = "Boat";
    picture->url = "http://a.example.com/boat.jpg";
    picture->kind = LINK_KIND_PICTURE;
    picture->source = "http://a.example.com/";
    picture->width = 640;
    app.scheduler.picture_queue.push_back(std::move(picture));
    // Handing out the queued picture takes it off this count, from 5 to 4.
    app.counters.pictures = 5;

    ASSERT_TRUE(choose_next_link(app, SLOT));
    EXPECT_EQ(chosen().url, "http://a.example.com/boat.jpg");
    EXPECT_EQ(chosen().kind, LINK_KIND_PICTURE);
    EXPECT_EQ(chosen().width, 640);
    // Queued records carry OFFSET_UNWRITTEN, and next is cleared so the handed-out record is no
    // longer linked to the queue.
    EXPECT_EQ(chosen().offset, OFFSET_UNWRITTEN);
    EXPECT_EQ(chosen().next, nullptr);
    EXPECT_TRUE(app.scheduler.picture_queue.empty());
    EXPECT_EQ(app.counters.pictures, 4);
    // The start seed comes only after the queue is empty.
    EXPECT_EQ(next_url(), "http://start.example.com/");
}

TEST_F(SchedulerTest, KeywordHitBehindTheReadPositionMovesItBack) {
    use_query("boat");
    const auto offsets =
        add_lines({line("Boat 1", "http://a.example.com/1", KIND_PAGE, STATUS_VISITED),
                   line("Boat 2", "http://a.example.com/2", KIND_PAGE),
                   line("Boat 3", "http://a.example.com/3", KIND_PAGE)});
    EXPECT_EQ(next_url(), "http://a.example.com/2");
    EXPECT_EQ(next_url(), "http://a.example.com/3");
    EXPECT_EQ(next_url(), "");

    // The second sweep is set so the test can show that taking a keyword hit turns it off.
    app.scheduler.second_sweep = true;
    auto hit = std::make_unique<LinkRecord>();
    hit->offset = offsets[0];
    // The hit points at the first line, so scan_position moves back to it even though the scan had
    // reached the end.
    app.scheduler.keyword_hit_queue.push_back(std::move(hit));
    EXPECT_EQ(next_url(), "http://a.example.com/2") << "the visited line at the hit is passed over";
    EXPECT_FALSE(app.scheduler.second_sweep);
    EXPECT_TRUE(app.scheduler.keyword_hit_queue.empty());

    // A hit without a line (offset 0) leaves the read position where it is.
    auto unwritten = std::make_unique<LinkRecord>();
    app.scheduler.keyword_hit_queue.push_back(std::move(unwritten));
    EXPECT_EQ(next_url(), "http://a.example.com/3");
}

TEST_F(SchedulerTest, EngineSeedsFollowTheLinesAndPassTheFilters) {
    // Search is on with four templates, a known address in url_set and a site filter, so the
    // engine entries meet different filters.
    app.project.search = 1;
    use_query("boats");
    app.engines.templates[0] = "http://search.example.net/find?q=$QUERY";
    app.engines.templates[1] = "http://site.example.com/search?q=$QUERY&k=$KEYWORD";
    app.engines.templates[2] = "http://site.example.com/known";
    app.engines.templates[3] = "http://site.example.com/last?q=$QUERY";
    app.engines.count = 4;
    app.url_set.insert("http://site.example.com/known", 100);
    app.scheduler.site_filter = "site.example.com";
    add_lines({line("Boats", "http://site.example.com/boats/", KIND_PAGE)});

    // The file line comes before any engine seed.
    EXPECT_EQ(next_url(), "http://site.example.com/boats/");
    // Entry 0 lies outside the site; entry 2 is a known address.
    ASSERT_TRUE(choose_next_link(app, SLOT));
    // Entry 1 gets the encoded query for $QUERY and the first keyword for $KEYWORD.
    EXPECT_EQ(chosen().url, "http://site.example.com/search?q=boats&k=boats");
    EXPECT_EQ(chosen().title, "Start");
    EXPECT_EQ(chosen().kind, LINK_KIND_SEED);
    EXPECT_EQ(chosen().offset, OFFSET_NO_LINE);
    EXPECT_EQ(next_url(), "http://site.example.com/last?q=boats");
    // seed_counter counts every entry tried, passed over or not, so after four entries it is 4.
    EXPECT_EQ(app.scheduler.seed_counter, 4);
    EXPECT_EQ(next_url(), "");

    // Lines found meanwhile are still read after the seeds ran out.
    add_lines({line("Boats", "http://site.example.com/more/", KIND_PAGE)});
    EXPECT_EQ(next_url(), "http://site.example.com/more/");
}

TEST_F(SchedulerTest, EngineSeedsNeedTheSearchOptionAndAHuntRun) {
    use_query("boats");
    app.engines.templates[0] = "http://search.example.net/find?q=$QUERY";
    app.engines.count = 1;
    EXPECT_EQ(next_url(), "") << "search option off";
    app.project.search = 1;
    app.hunt_mode = HuntMode::Verify;
    EXPECT_EQ(next_url(), "") << "verify run";
    app.hunt_mode = HuntMode::Hunt;
    // The first template is used only when the option is on and the run is a hunt.
    EXPECT_EQ(next_url(), "http://search.example.net/find?q=boats");
}

TEST_F(SchedulerTest, VerifyRunTakesPicturesAndSkipsKnownSmallOnes) {
    app.hunt_mode = HuntMode::Verify;
    app.project.url = "http://start.example.com/";
    // These are the size limits. Narrow is below maxx in width only and is still passed over,
    // while Done, at 400 by 400, is taken.
    app.project.maxx = 300;
    app.project.maxy = 300;
    const std::string done_url = "http://a.example.com/done.jpg";
    const int done_kind = LINK_KIND_PICTURE | KIND_VERIFIED;
    const int done_status = STATUS_SAVED | STATUS_VISITED;
    // Only picture lines are taken in a verify run, so the page and movie lines are passed over.
    const auto offsets = add_lines({
        line("Page", "http://a.example.com/", KIND_PAGE),
        line("Movie", "http://a.example.com/m.mpg", LINK_KIND_MOVIE),
        line("Narrow", "http://a.example.com/narrow.jpg", LINK_KIND_PICTURE, 0, 120, 500),
        line("Done", done_url, done_kind, done_status, 400, 400),
        line("Unknown", "http://a.example.com/unknown.jpg", LINK_KIND_PICTURE, STATUS_BAD, 0, 0),
    });

    ASSERT_TRUE(choose_next_link(app, SLOT));
    EXPECT_EQ(chosen().url, done_url);
    EXPECT_EQ(chosen().kind, static_cast<std::uint32_t>(LINK_KIND_PICTURE));
    EXPECT_EQ(chosen().status, static_cast<std::uint32_t>(STATUS_VISITED));
    // Passing over the lines up to Done counts one failed verify, and the counters are sent to the
    // UI.
    EXPECT_EQ(app.counters.failedVerify, 1);
    EXPECT_EQ(ui.last_counters.failedVerify, 1) << "the counters were shown";

    std::fflush(app.hunt_file.file.get());
    const std::string file = read_file(PROJECT);
    // Taking Done rewrites its line in place without KIND_VERIFIED and STATUS_SAVED. The numbers
    // are fixed width, so the line keeps its length and the next line, checked below, is left
    // intact.
    const std::string rewritten = file.substr(static_cast<std::size_t>(offsets[3]),
                                              static_cast<std::size_t>(offsets[4] - offsets[3]));
    EXPECT_EQ(rewritten, line("Done", done_url, LINK_KIND_PICTURE, STATUS_VISITED, 400, 400));
    EXPECT_EQ(
        file.substr(static_cast<std::size_t>(offsets[4])),
        line("Unknown", "http://a.example.com/unknown.jpg", LINK_KIND_PICTURE, STATUS_BAD, 0, 0));

    // A picture whose size is 0 by 0 is fetched, even though it carries STATUS_BAD.
    EXPECT_EQ(next_url(), "http://a.example.com/unknown.jpg") << "no size known: fetched";
    EXPECT_EQ(next_url(), "");
    // Taking the unknown picture does not add to the failed count.
    EXPECT_EQ(app.counters.failedVerify, 1);
}

TEST_F(SchedulerTest, ServiceFetchesNeedTheirAddresses) {
    add_lines({line("Page 1", "http://a.example.com/1", KIND_PAGE),
               line("Page 2", "http://a.example.com/2", KIND_PAGE),
               line("Page 3", "http://a.example.com/3", KIND_PAGE)});
    // A pending service fetch with no addresses set is dropped, and the scan goes on to the file.
    app.scheduler.service_fetch_pending = true;
    EXPECT_EQ(next_url(), "http://a.example.com/1") << "no address: nothing is asked";
    EXPECT_FALSE(app.scheduler.message_service_fetched);
    EXPECT_FALSE(app.scheduler.service_fetch_pending);

    app.settings.vendor_message_url = "http://127.0.0.1:9/cgi-bin/news";
    app.settings.vendor_index_url = "http://127.0.0.1:9/shound.idx";
    // With both addresses set, the message address is chosen first and marked as fetched.
    ASSERT_TRUE(choose_next_link(app, 0));
    EXPECT_EQ(app.slots[0].link->title, "Upgrade Server");
    EXPECT_EQ(app.slots[0].link->url, "http://127.0.0.1:9/cgi-bin/news");
    EXPECT_EQ(app.slots[0].link->kind, KIND_SERVICE);
    EXPECT_TRUE(app.scheduler.message_service_fetched);

    // message_service_fetched survives the hunt reset, so the message fetch is not repeated.
    reset_scheduler_for_hunt(app);
    EXPECT_EQ(next_url(), "http://a.example.com/2") << "once per program run, not per hunt";

    // With the message already fetched, a new request gives the index address as an upgrade-index
    // link and clears the request.
    app.scheduler.service_fetch_pending = true;
    ASSERT_TRUE(choose_next_link(app, SLOT));
    EXPECT_EQ(chosen().title, "Upgrade Server");
    EXPECT_EQ(chosen().url, "http://127.0.0.1:9/shound.idx");
    EXPECT_EQ(chosen().kind, LINK_KIND_UPGRADE_INDEX);
    EXPECT_FALSE(app.scheduler.service_fetch_pending);
    EXPECT_EQ(next_url(), "http://a.example.com/3");
}

TEST_F(SchedulerTest, HuntResetKeepsTheReadPositionAndRebuildsTheSiteFilter) {
    struct Case {
        const char* url;
        int limit;
        std::optional<std::string> filter;
    };
    // The filter is the host of the project address, with or without a scheme or path. It exists
    // only when limit is nonzero, and an empty address also leaves none.
    const Case cases[] = {
        {"http://site.example.com/dir/page.htm", 1, "site.example.com"},
        {"http://site.example.com", 1, "site.example.com"},
        {"site.example.com/dir/", 1, "site.example.com"},
        {"http://site.example.com/dir/", 0, std::nullopt},
        {"", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        app.project.url = c.url;
        app.project.limit = c.limit;
        // Each field starts with a stale value so the checks show the reset clearing it.
        app.scheduler.site_filter = "stale";
        app.scheduler.seed_counter = 7;
        app.scheduler.second_sweep = true;
        app.scheduler.picture_queue.push_back(std::make_unique<LinkRecord>());
        app.scheduler.keyword_hit_queue.push_back(std::make_unique<LinkRecord>());
        app.library_set.insert("http://lib.example.com/", -1);
        app.hunt_file.scan_position = 1234;

        reset_scheduler_for_hunt(app);
        EXPECT_EQ(app.scheduler.site_filter, c.filter);
        EXPECT_EQ(app.scheduler.seed_counter, 0);
        EXPECT_FALSE(app.scheduler.second_sweep);
        EXPECT_TRUE(app.scheduler.picture_queue.empty());
        EXPECT_TRUE(app.scheduler.keyword_hit_queue.empty());
        EXPECT_TRUE(app.library_set.empty());
        // scan_position survives the reset, so a new hunt reads on from where the last one
        // stopped.
        EXPECT_EQ(app.hunt_file.scan_position, 1234);
    }
}

}  // namespace
}  // namespace snaphound
