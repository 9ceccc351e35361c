#include "links/exclude_list.h"

#include <gtest/gtest.h>

#include <string>

#include "store/global_settings.h"

namespace snaphound {
namespace {

TEST(IsExcluded, MatchesAnyNonEmptyEntryInAnyCase) {
    struct Case {
        std::string list;
        std::string address;
        bool excluded;
    };
    const Case cases[] = {
        {"EXAMPLE.COM", "http://www.example.com/a.htm", true},
        {"example.com", "http://WWW.EXAMPLE.COM/", true},
        // A plain word matches in the host or the path, inside longer words.
        {"cars", "http://x.org/fastcars/index.htm", true},
        {"cars", "http://cars.org/", true},
        {"a.com,b.com", "http://b.com/", true},
        {"a.com,b.com", "http://c.com/", false},
        {"", "http://c.com/", false},
        {",,,", "http://c.com/", false},
        {"b.com,", "http://c.com/", false},
        {"http://c.com/x", "http://c.com/", false},
        {DEFAULT_EXCLUDE_LIST, "http://ad.doubleclick.net/banner.gif", true},
        {DEFAULT_EXCLUDE_LIST, "http://www.example.com/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_excluded(c.list, c.address), c.excluded) << c.list << " / " << c.address;
    }
}

TEST(ExcludeListDialog, ShowsOneEntryPerLineAndReadsLinesBack) {
    EXPECT_EQ(exclude_list_to_lines("a.com,b.com,"), "a.com\r\nb.com\r\n");
    EXPECT_EQ(exclude_list_from_lines("a.com\r\nb.com\r\n\r\nc\n"), "a.com,b.com,,c,");
    EXPECT_EQ(exclude_list_from_lines(""), "");
}

TEST(ExcludeListDialog, LongListIsCutOnlyWhereShownAndSurvivesTheRoundTrip) {
    // 2000 one-letter entries: 4000 characters, of which 3996 are shown.
    std::string list;
    for (int i = 0; i < 2000; ++i) list += "x,";
    std::string lines = exclude_list_to_lines(list);
    EXPECT_EQ(lines.size(), 1998u * 3u);  // grows past the list's own length, kept whole
    std::string shown = list.substr(0, 3996);
    EXPECT_EQ(exclude_list_from_lines(lines), shown) << "OK without edits loses nothing shown";

    // Typed text beyond what the list can hold is dropped.
    std::string typed(5000, 'y');
    EXPECT_EQ(exclude_list_from_lines(typed).size(), EXCLUDE_DIALOG_TAKEN);
}

}  // namespace
}  // namespace snaphound
