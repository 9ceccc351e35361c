// Hound status lines and the counters display.

#include "engine/hunt_display.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/app_state.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

// Slots 0 to 19 are accepted; 20 and -2 produce nothing. The text is cut to 79 characters and then
// prefixed with a blank, 80 in all, and the same string is stored in the slot's statusText.
TEST(HoundStatus, OneHoundGetsTheCutTextWithALeadingBlank) {
    testing::RecordingUi ui;
    AppState app(ui);
    const std::string long_text(100, 'x');
    hound_status(app, 19, long_text);
    hound_status(app, 3, "Connecting");
    hound_status(app, 20, "ignored");
    hound_status(app, -2, "ignored");
    ASSERT_EQ(ui.statuses.size(), 2u);
    EXPECT_EQ(ui.statuses[0], std::make_pair(19, " " + std::string(79, 'x')));
    EXPECT_EQ(ui.statuses[1], std::make_pair(3, std::string(" Connecting")));
    EXPECT_EQ(app.slots[19].statusText, " " + std::string(79, 'x'));
    EXPECT_EQ(app.slots[3].statusText, " Connecting");
}

// Index -1 addresses every Hound in use. packcount is clamped to 1..20, so 0 shows on one slot and
// 45 on twenty, and the slots beyond stay empty.
TEST(HoundStatus, EveryHoundMeansTheHoundsInUse) {
    struct Case {
        int packcount;
        std::size_t shown;
    } cases[] = {{3, 3}, {20, 20}, {0, 1}, {45, 20}};
    for (const Case& c : cases) {
        testing::RecordingUi ui;
        AppState app(ui);
        app.settings.packcount = c.packcount;
        hound_status(app, -1, "Hunt Complete");
        ASSERT_EQ(ui.statuses.size(), c.shown) << c.packcount;
        for (std::size_t i = 0; i < c.shown; ++i) {
            EXPECT_EQ(ui.statuses[i],
                      std::make_pair(static_cast<int>(i), std::string(" Hunt Complete")));
        }
        if (c.shown < 20) {
            EXPECT_EQ(app.slots[c.shown].statusText, "");
        }
    }
}

// One call hands the UI the current counters and the running flag once.
TEST(RefreshCounters, PassesTheCountersAndTheRunningFlag) {
    testing::RecordingUi ui;
    AppState app(ui);
    app.counters.links = 12;
    app.running = true;
    refresh_counters(app);
    EXPECT_EQ(ui.counter_refreshes, 1);
    EXPECT_EQ(ui.last_counters.links, 12);
    EXPECT_TRUE(ui.last_hunting);
}

// shown_pictures is pictures minus failedVerify and shown_pending is links minus pagesVisited,
// each floored at 0. So 5-2 gives 3 and 9-4 gives 5, while 1-3 and 2-6 both show 0.
TEST(ShownCounters, DifferencesBelowZeroShowAsZero) {
    struct Case {
        long pictures, failed, links, visited_pages, pictures_shown, pending_shown;
    } cases[] = {
        {5, 2, 9, 4, 3, 5},
        {1, 3, 2, 6, 0, 0},
    };
    for (const Case& c : cases) {
        HuntCounters counters;
        counters.pictures = c.pictures;
        counters.failedVerify = c.failed;
        counters.links = c.links;
        counters.pagesVisited = c.visited_pages;
        EXPECT_EQ(counters.shown_pictures(), c.pictures_shown) << c.pictures << "-" << c.failed;
        EXPECT_EQ(counters.shown_pending(), c.pending_shown) << c.links << "-" << c.visited_pages;
    }
}

}  // namespace
}  // namespace snaphound
