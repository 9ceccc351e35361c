// The Find keyword list: how `lastfind` splits, and what a list matches.

#include "reports/keyword_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app_state.h"

namespace snaphound {
namespace {

std::vector<std::string> keywords_of(const AppState& app) {
    return {app.find_list.begin(), app.find_list.begin() + app.find_count};
}

TEST(FindList, SplitsAtCommasSkippingOnlyLeadingWhitespace) {
    struct Case {
        const char* lastfind;
        std::vector<std::string> keywords;
    };
    const Case cases[] = {
        {"sunset, beach", {"sunset", "beach"}},
        {"sunset , beach", {"sunset ", "beach"}},
        {" \t red car,\n\tblue  ", {"red car", "blue  "}},
        {"a,,b", {"a", "", "b"}},
        {"a, ", {"a"}},
        {"", {}},
    };
    NullUi ui;
    AppState app(ui);
    for (const Case& c : cases) {
        app.settings.lastfind = c.lastfind;
        build_find_list(app);
        EXPECT_EQ(keywords_of(app), c.keywords) << c.lastfind;
    }
}

TEST(FindList, KeepsTheFirstFortyNineKeywordsAndClearsTheRest) {
    NullUi ui;
    AppState app(ui);
    std::string sixty;
    for (int i = 1; i <= 60; ++i) sixty += "w" + std::to_string(i) + "x,";
    app.settings.lastfind = sixty;
    build_find_list(app);
    ASSERT_EQ(app.find_count, 49);
    EXPECT_EQ(app.find_list[48], "w49x");
    EXPECT_TRUE(matches_find_list(app, "a-W49X-b"));
    EXPECT_FALSE(matches_find_list(app, "w50x"));

    // A shorter list afterwards leaves nothing of the old one behind.
    app.settings.lastfind = "zebra";
    build_find_list(app);
    EXPECT_EQ(keywords_of(app), std::vector<std::string>{"zebra"});
    EXPECT_EQ(app.find_list[1], "");
    EXPECT_FALSE(matches_find_list(app, "w49x"));
}

TEST(FindList, MatchesAnyKeywordAnywhereIgnoringCase) {
    NullUi ui;
    AppState app(ui);
    app.settings.lastfind = "sunset , BEACH,,";
    build_find_list(app);
    EXPECT_TRUE(matches_find_list(app, "http://127.0.0.1/Beach/a.jpg"));
    EXPECT_TRUE(matches_find_list(app, "Sunset over the bay"));
    EXPECT_FALSE(matches_find_list(app, "Sunsets"));   // the keyword holds a trailing space
    EXPECT_FALSE(matches_find_list(app, "anything"));  // empty keywords never match

    app.settings.lastfind.clear();  // no list: nothing matches, whatever is left over
    EXPECT_FALSE(matches_find_list(app, "beach"));
}

}  // namespace
}  // namespace snaphound
