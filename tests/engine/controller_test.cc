// The hunt's life, event routing, the two ticks and the end of a hunt.

#include <gtest/gtest.h>

#include <string>

#include "engine/hunt_control.h"
#include "engine/transfer.h"
#include "hunt_fixture.h"
#include "support/files.h"

namespace snaphound {
namespace {

using testing::HuntFixture;
using testing::ipv4;
using testing::PAGE_RESPONSE;

using HuntLife = HuntFixture;
using EventRouting = HuntFixture;
using TimeOutTick = HuntFixture;
using EndOfHunt = HuntFixture;

// The presets (stop flag set, nonzero counters) show what begin_hunt resets. It also switches the
// window to Hunting, blanks the status, starts both timers and posts one timeout tick.
TEST_F(HuntLife, BeginStartsBothTicksAndPostsTheFirstTimeOutTick) {
    app.settings.timeout = 1500;
    app.stop_flag = true;
    app.counters.totalBytes = 99;
    app.counters.failedVerify = 4;
    begin_hunt(app);
    EXPECT_TRUE(app.running);
    EXPECT_FALSE(app.stop_flag);
    EXPECT_EQ(app.counters.totalBytes, 0);
    EXPECT_EQ(app.counters.failedVerify, 0);
    EXPECT_EQ(ui.window_state, MainWindowState::Hunting);
    EXPECT_EQ(status(0), " ");
    // The timer ids are compared as the literal numbers the fake logs. The first interval is the
    // 1500 from settings.timeout; the second is fixed at 50.
    EXPECT_TRUE(called("start_timer 1434 1500"));
    EXPECT_TRUE(called("start_timer 1102 50"));
    EXPECT_TRUE(called("post_timer 1434"));
    // The posted tick is the only queued event, so no Hound step has run before a pump.
    EXPECT_EQ(platform.queued(), 1u);
}

// Every row starts from 10 pictures and 3 verified. A Hunt run keeps both counts and takes its
// label from project.download. Verify and Download runs fold verified into pictures (10 + 3 = 13)
// and zero verified, and a Download run is labelled "Downloaded:" regardless of the flag.
TEST_F(HuntLife, TheRunDecidesTheVerifiedLabelAndVerifyRunsRecountPictures) {
    struct Case {
        HuntMode mode;
        int download;
        const char* label;
        long pictures;
        long verified;
    } cases[] = {
        {HuntMode::Hunt, 0, "Verified:", 10, 3},
        {HuntMode::Hunt, 1, "Downloaded:", 10, 3},
        {HuntMode::Verify, 0, "Verified:", 13, 0},
        {HuntMode::Download, 0, "Downloaded:", 13, 0},
    };
    for (const Case& c : cases) {
        app.hunt_mode = c.mode;
        app.project.download = c.download;
        app.counters.pictures = 10;
        app.counters.verified = 3;
        begin_hunt(app);
        EXPECT_EQ(ui.verified_label, c.label) << static_cast<int>(c.mode) << c.download;
        EXPECT_EQ(app.counters.pictures, c.pictures) << static_cast<int>(c.mode);
        EXPECT_EQ(app.counters.verified, c.verified) << static_cast<int>(c.mode);
        // Each row stops the hunt so the next begin_hunt starts from a stopped state.
        stop_hunt(app);
    }
}

TEST_F(HuntLife, WithoutASocketLayerTheHuntDoesNotBegin) {
    // A null platform stands for a missing socket layer: running stays false and only the error
    // status is shown.
    app.platform = nullptr;
    begin_hunt(app);
    EXPECT_FALSE(app.running);
    EXPECT_EQ(status(0), " ERROR: Failed to initialize Winsock");
}

// Both Hounds are started before the cancel. Cancelling stops both timers, closes the second
// socket, drops pending lookups, shows "Hunt Cancelled" on every slot in use, returns the window
// to Idle and closes the project file.
TEST_F(HuntLife, CancelClosesEverySlotAndStopsAllWork) {
    add_link("http://one.test/");
    add_link("http://two.test/");
    app.settings.packcount = 2;
    start();
    ASSERT_NE(socket_of(1), 0);
    const int second = socket_of(1);
    cancel_hunt(app);
    EXPECT_FALSE(app.running);
    EXPECT_TRUE(app.stop_flag);
    EXPECT_FALSE(platform.timer_running(TIMER_TIMEOUT_TICK));
    EXPECT_FALSE(platform.timer_running(TIMER_FAST_TICK));
    EXPECT_FALSE(platform.sockets[second].open);
    EXPECT_EQ(platform.lookups.size(), 0u);
    EXPECT_EQ(status(0), " Hunt Cancelled");
    EXPECT_EQ(status(1), " Hunt Cancelled");
    EXPECT_EQ(ui.window_state, MainWindowState::Idle);
    EXPECT_FALSE(app.hunt_file.is_open());
    // A tick or a step that was already on its way changes nothing.
    const std::size_t calls = platform.calls.size();
    platform.tick(TIMER_TIMEOUT_TICK);
    platform.pump();
    run_step(app, 0);
    EXPECT_EQ(platform.calls.size(), calls);
}

// Shutdown after partial data releases the slot's socket and buffer and writes the settings file.
// The query field must appear in the project file afterwards.
TEST_F(HuntLife, ShutdownSavesHeaderAndSettingsAndReleasesTheSlots) {
    add_link("http://one.test/");
    app.query_field = "lighthouse";
    start();
    connect(0);
    serve(0, "HTTP/1.0 200 OK\r\n\r\n<html>", false);
    ASSERT_GT(hound(0).received, 0u);
    shutdown_hunt(app);
    EXPECT_TRUE(app.stop_flag);
    EXPECT_EQ(hound(0).socket, 0);
    EXPECT_TRUE(hound(0).buffer.empty());
    EXPECT_TRUE(file_exists("shound.ini"));
    // The search covers only the first 680 bytes, so the query must land in the file's leading
    // part, not merely in some link line.
    EXPECT_NE(testing::read_file(app.project_path).substr(0, 680).find("lighthouse"),
              std::string::npos);
}

// Lowering packcount to 2 and retiring from slot 2 clears that slot's link, state, socket and
// status. Slot 1, below the cut, keeps its link.
TEST_F(HuntLife, RetiredSlotsLoseTheirLinkAndConnection) {
    add_link("http://one.test/");
    add_link("http://two.test/");
    add_link("http://three.test/");
    app.settings.packcount = 3;
    start();
    const int third = socket_of(2);
    app.settings.packcount = 2;
    retire_slots(app, 2);
    EXPECT_FALSE(hound(2).link);
    EXPECT_EQ(hound(2).state, HoundState::Idle);
    EXPECT_FALSE(platform.sockets[third].open);
    EXPECT_EQ(status(2), " ");
    EXPECT_TRUE(hound(1).link);
}

// mark_bad always idles the Hound and sets STATUS_BAD on the in-memory link. The bad-link count
// rises only for a page link in a Hunt run, and the stored line changes only for page and picture
// kinds.
TEST_F(HuntLife, MarkBadCountsOnlyOrdinaryLinksOfAHuntRun) {
    struct Case {
        std::uint32_t kind;
        HuntMode mode;
        long bad_links;
        bool rewritten;
    } cases[] = {
        {LINK_KIND_PAGE, HuntMode::Hunt, 1, true},
        {LINK_KIND_PICTURE, HuntMode::Verify, 0, true},
        {LINK_KIND_SEED, HuntMode::Hunt, 0, false},
        {KIND_SERVICE, HuntMode::Hunt, 0, false},
    };
    for (const Case& c : cases) {
        // All rows append to one shared file, so each row's line has its own offset.
        const std::int64_t offset = add_link("http://x.test/", c.kind);
        app.counters.badLinks = 0;
        app.hunt_mode = c.mode;
        // The slot gets a copy of the stored line and its offset, so that mark_bad can locate the
        // line to rewrite.
        hound(0).link = std::make_unique<LinkRecord>(line_at(offset));
        hound(0).link->offset = offset;
        hound(0).state = HoundState::Receiving;
        mark_bad(app, 0);
        EXPECT_EQ(hound(0).state, HoundState::Idle);
        EXPECT_TRUE(hound(0).link->status & STATUS_BAD);
        EXPECT_EQ(app.counters.badLinks, c.bad_links) << c.kind;
        // Seed and service kinds are never stored, so their line stays as written.
        EXPECT_EQ((line_at(offset).status & STATUS_BAD) != 0, c.rewritten) << c.kind;
    }
}

// Slot 1 connects and then drops out of use when packcount falls to 1. Its data and ticks are
// ignored from then on, yet stop_hunt still closes its socket.
TEST_F(EventRouting, OnlyTheHoundsInUseGetEventsAndTicks) {
    add_link("http://one.test/");
    add_link("http://two.test/");
    app.settings.packcount = 2;
    start();
    connect(1);
    ASSERT_EQ(hound(1).state, HoundState::Connected);
    // Preferences lowered the count without retiring the slot yet.
    app.settings.packcount = 1;
    serve(1, PAGE_RESPONSE);
    EXPECT_EQ(hound(1).received, 0u);
    EXPECT_EQ(hound(1).state, HoundState::Connected);
    const int ticks = hound(1).ticks;
    time_out_ticks(3);
    EXPECT_EQ(hound(1).ticks, ticks);
    // Slot 0 is still waiting on its lookup (Busy), so it counts the three ticks starting from 0.
    EXPECT_EQ(hound(0).ticks, 3);
    const int second = socket_of(1);
    stop_hunt(app);
    EXPECT_FALSE(platform.sockets[second].open);
    EXPECT_EQ(hound(1).socket, 0);
}

// The first completion has already sent the request. Later completions, whether successful or
// ERROR_REFUSED, must neither resend nor mark the link bad.
TEST_F(EventRouting, ARepeatedConnectCompletionSendsNothingMore) {
    add_link("http://one.test/");
    start();
    connect(0);
    ASSERT_EQ(hound(0).state, HoundState::Connected);
    const std::string sent = socket_state(0).sent;
    ASSERT_FALSE(sent.empty());
    events.connect_done(socket_of(0), 0);
    events.connect_done(socket_of(0), ERROR_REFUSED);
    EXPECT_EQ(socket_state(0).sent, sent);
    EXPECT_EQ(hound(0).state, HoundState::Connected);
    EXPECT_EQ(app.counters.badLinks, 0);
}

// Each connect error has its own status text, and an unlisted code shows "Winsock Error <code>"
// with the parenthesised number copied as the test expects. The line gets only STATUS_BAD, with no
// extra reason bit unlike host-not-found, and one bad link is counted.
TEST_F(EventRouting, AFailedConnectMarksTheLinkBadWithItsReason) {
    struct Case {
        int error;
        const char* text;
    } cases[] = {
        {ERROR_REFUSED, "Connection Refused"},
        {ERROR_TIMED_OUT, "Connect Timeout"},
        {10065, "Winsock Error 10065 (1499)"},
    };
    int row = 0;
    for (const Case& c : cases) {
        fresh_project("connect" + std::to_string(++row) + ".hnt");
        const std::int64_t offset = add_link("http://one.test/");
        app.counters.badLinks = 0;
        start();
        ASSERT_TRUE(platform.finish_lookup(0, ipv4("127.0.0.1")));
        platform.pump();
        ASSERT_TRUE(platform.finish_connect(socket_of(0), c.error));
        platform.pump();
        EXPECT_EQ(status(0), std::string(" ") + c.text);
        EXPECT_EQ(hound(0).state, HoundState::Idle);
        EXPECT_EQ(line_at(offset).status, STATUS_BAD) << c.text;
        EXPECT_EQ(app.counters.badLinks, 1) << c.text;
        stop_hunt(app);
    }
}

// An error reported with a readable event marks the link bad, and the status carries the code.
TEST_F(EventRouting, AReadableEventWithAnErrorMarksTheLinkBad) {
    const std::int64_t offset = add_link("http://one.test/");
    start();
    connect(0);
    platform.readable_error(socket_of(0), 10054);
    platform.pump();
    EXPECT_EQ(status(0), " Winsock Error 10054 (1100)");
    EXPECT_EQ(line_at(offset).status, STATUS_BAD);
    // A late answer on the same connection does not reopen the settled link.
    serve(0, PAGE_RESPONSE);
    EXPECT_EQ(line_at(offset).status, STATUS_BAD);
    EXPECT_EQ(app.counters.pagesVisited, 0);
}

// Because begin_hunt ran without a pump, the posted tick stays queued. Calling wake directly then
// shows a single wake starts only slot 0, even with two idle Hounds and two links.
TEST_F(EventRouting, WakeRunsTheFirstIdleHoundOnly) {
    add_link("http://one.test/");
    add_link("http://two.test/");
    app.settings.packcount = 2;
    begin_hunt(app);
    // Without the posted tick: one wake starts exactly one Hound.
    platform.calls.clear();
    events.wake();
    EXPECT_EQ(hound(0).state, HoundState::Busy);
    EXPECT_EQ(hound(1).state, HoundState::Idle);
    EXPECT_TRUE(called("start_lookup 0 one.test"));
}

// With no answer, the 10th tick shows Retry and the tick count reaches 20 without an abort. The
// 21st tick aborts, marks the line timed out and bad, counts it and resets ticks to 0, and the
// same Hound moves on to the next link.
TEST_F(TimeOutTick, ALookupWithoutAnswerIsRetriedThenAbandonedForTheNextLink) {
    const std::int64_t first = add_link("http://silent.test/");
    add_link("http://next.test/");
    start();
    ASSERT_EQ(hound(0).state, HoundState::Busy);
    time_out_ticks(9);
    EXPECT_FALSE(was_shown(0, "Timeout Error...(Retry)"));
    time_out_ticks(1);
    EXPECT_EQ(status(0), " Timeout Error...(Retry)");
    time_out_ticks(10);
    EXPECT_FALSE(was_shown(0, "Timeout Error...(Abort)"));
    EXPECT_EQ(hound(0).ticks, 20);
    time_out_ticks(1);
    EXPECT_TRUE(was_shown(0, "Timeout Error...(Abort)"));
    EXPECT_EQ(line_at(first).status, STATUS_TIMED_OUT | STATUS_BAD);
    EXPECT_EQ(app.counters.badLinks, 1);
    // The next link's lookup sits at index 0, so the abandoned lookup is gone from the fake's
    // list.
    EXPECT_EQ(platform.lookups[0], "next.test");
    EXPECT_EQ(hound(0).ticks, 0);
}

// A Receiving Hound hits the same limit: its socket is still open after 20 ticks and closed on the
// 21st. Without project.verify the partial page counts as one visited page; with it the line stays
// at 0.
TEST_F(TimeOutTick, AStalledTransferIsJudgedOnWhatArrivedUnlessVerifying) {
    for (int verify : {0, 1}) {
        fresh_project(verify ? "verify.hnt" : "plain.hnt");
        const std::int64_t offset = add_link("http://stall.test/");
        app.project.verify = verify;
        app.counters.pagesVisited = 0;
        start();
        connect(0);
        serve(0, "HTTP/1.0 200 OK\r\n\r\n<html>sail", false);
        ASSERT_EQ(hound(0).state, HoundState::Receiving);
        const int socket = socket_of(0);
        time_out_ticks(20);
        EXPECT_TRUE(platform.sockets[socket].open);
        time_out_ticks(1);
        EXPECT_TRUE(was_shown(0, "Timeout Error...(Abort)"));
        EXPECT_FALSE(platform.sockets[socket].open);
        EXPECT_EQ(app.counters.pagesVisited, verify ? 0 : 1);
        EXPECT_EQ(line_at(offset).status, verify ? 0u : STATUS_VISITED) << verify;
        stop_hunt(app);
    }
}

// With no links, slot 0 stays Idle, and 30 ticks show neither timeout text.
TEST_F(TimeOutTick, AnIdleHoundNeverTimesOut) {
    start();
    time_out_ticks(30);
    EXPECT_FALSE(was_shown(0, "Timeout Error...(Retry)"));
    EXPECT_FALSE(was_shown(0, "Timeout Error...(Abort)"));
}

TEST_F(TimeOutTick, TheFastTickFindsAServerThatClosedWithoutAReadableEvent) {
    const std::int64_t offset = add_link("http://one.test/");
    start();
    connect(0);
    serve(0, PAGE_RESPONSE, false);
    ASSERT_EQ(hound(0).state, HoundState::Receiving);
    // The close is seen only by the fast tick's peek.
    platform.sockets[socket_of(0)].watching_readable = false;
    platform.close_by_peer(socket_of(0));
    platform.pump();
    ASSERT_EQ(hound(0).state, HoundState::Receiving);
    platform.tick(TIMER_FAST_TICK);
    platform.pump();
    EXPECT_EQ(line_at(offset).status, STATUS_VISITED);
}

// run_step does nothing when depth is above MAX_STEP_DEPTH or when stop_flag is set. At exactly
// MAX_STEP_DEPTH it still runs, and depth is back to that value when it returns.
TEST_F(HuntLife, StepsStopAtTheDepthLimitAndTheStopFlag) {
    add_link("http://one.test/");
    begin_hunt(app);
    app.depth = MAX_STEP_DEPTH + 1;
    run_step(app, 0);
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    app.depth = 0;
    app.stop_flag = true;
    run_step(app, 0);
    EXPECT_EQ(hound(0).state, HoundState::Idle);
    app.stop_flag = false;
    app.depth = MAX_STEP_DEPTH;
    run_step(app, 0);
    EXPECT_EQ(hound(0).state, HoundState::Busy);
    EXPECT_EQ(app.depth, MAX_STEP_DEPTH);
}

// With keywords "sail", check_end_of_hunt sets second_sweep instead of finishing. The next fast
// tick then starts the Harbour link, and once its page is served the hunt ends: status shown,
// running false, timeout timer stopped and hunt_finished called once.
TEST_F(EndOfHunt, TheListIsSweptOnceMoreBeforeTheHuntCompletes) {
    app.project.keywords = "sail";
    const std::int64_t offset = add_link("http://harbour.test/", LINK_KIND_PAGE, "Harbour");
    start();
    // The first pass leaves the unrelated line alone; the sweep takes it.
    EXPECT_TRUE(app.scheduler.second_sweep);
    EXPECT_EQ(ui.finished, 0);
    platform.tick(TIMER_FAST_TICK);
    platform.pump();
    ASSERT_EQ(hound(0).state, HoundState::Busy);
    EXPECT_EQ(platform.lookups[0], "harbour.test");
    connect(0);
    serve(0, PAGE_RESPONSE);
    EXPECT_EQ(line_at(offset).status, STATUS_VISITED);
    EXPECT_EQ(status(0), " Hunt Complete");
    EXPECT_FALSE(app.running);
    EXPECT_FALSE(platform.timer_running(TIMER_TIMEOUT_TICK));
    EXPECT_EQ(ui.finished, 1);
}

// In a Verify run with a service fetch pending, the end of the hunt clears the flag and stops the
// run, but never calls hunt_finished.
TEST_F(EndOfHunt, APendingUpgradeFetchStopsTheHuntWithoutFinishingIt) {
    app.hunt_mode = HuntMode::Verify;
    begin_hunt(app);
    app.scheduler.service_fetch_pending = true;
    check_end_of_hunt(app);
    EXPECT_EQ(ui.finished, 0);
    EXPECT_FALSE(app.running);
    EXPECT_EQ(status(0), " Hunt Complete");
    EXPECT_FALSE(app.scheduler.service_fetch_pending);
}

// check_end_of_hunt waits while any Hound is Busy or while the timeout timer is stopped. Once
// neither holds, the first call only sets second_sweep and keeps running; the second call ends the
// hunt.
TEST_F(EndOfHunt, NothingEndsWhileAHoundIsBusyOrTheTicksAreStopped) {
    add_link("http://one.test/");
    app.settings.packcount = 2;
    start();
    ASSERT_EQ(hound(0).state, HoundState::Busy);
    check_end_of_hunt(app);
    EXPECT_FALSE(app.scheduler.second_sweep);
    close_slot(app, 0);
    platform.stop_timer(TIMER_TIMEOUT_TICK);
    check_end_of_hunt(app);
    EXPECT_FALSE(app.scheduler.second_sweep);
    platform.start_timer(TIMER_TIMEOUT_TICK, 4000);
    check_end_of_hunt(app);
    EXPECT_TRUE(app.scheduler.second_sweep);
    EXPECT_TRUE(app.running);
    check_end_of_hunt(app);
    EXPECT_FALSE(app.running);
    EXPECT_EQ(ui.finished, 1);
}

}  // namespace
}  // namespace snaphound
