/*
 * Checks how search-engine request templates are read and turned into seed lines.
 * parse_engine_file and load_engine_table fill an EngineTable from the text of ENGINES_FILE.
 * build_engine_seed takes the entry at seed_counter and fills $QUERY with the form-encoded
 * keywords and $KEYWORD with the first keyword. It returns a start line unless the request is
 * known or too long, and it advances the counter even for an entry it passes over.
 * url_encode_query and is_engine_host are tested on their own with tables of inputs.
 */
#include "links/search_engines.h"

#include <gtest/gtest.h>

#include <string>

#include "page/keyword_query.h"
#include "shell/app_state.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::RecordingUi;
using testing::TempDirTest;

// The expected seed line has "Start" padded to 50, kind 132, zero status and sizes, and the
// asterisk source.
std::string seed_line(const std::string& url) {
    std::string title = "Start";
    title.resize(50, ' ');
    return title + "<1>" + url + "<2>  132<3>    0<4>    0<5>    0<6>******\n";
}

TEST(ParseEngineFile, TakesFirstColumnReqLinesUpToTwenty) {
    // Only lines that start in the first column with upper-case "REQ=" and have a value count.
    // Trailing spaces and the carriage return are trimmed, and the entries after the twentieth,
    // e21 to e25, are dropped.
    std::string text = "; a comment\n";
    text += " REQ=http://leading-space/\n";
    text += "req=http://lower-case/\n";
    text += ";REQ=http://commented/\n";
    text += "REQ=\n";
    text += "URL=http://other-key/\n";
    text += "REQ=http://first/?q=$QUERY&x=1   \r\n";
    for (int i = 2; i <= 25; ++i) text += "REQ=http://e" + std::to_string(i) + "/\n";

    EngineTable table;
    // The stale entry is overwritten, so parsing fills the table from place 0.
    table.templates[0] = "stale";
    parse_engine_file(text, table);
    ASSERT_EQ(table.count, ENGINE_PLACES);
    EXPECT_EQ(table.templates[0], "http://first/?q=$QUERY&x=1");
    EXPECT_EQ(table.templates[1], "http://e2/");
    EXPECT_EQ(table.templates[19], "http://e20/");
}

class LoadEngineTable : public TempDirTest {
  protected:
    RecordingUi ui;
    AppState app{ui};
};

TEST_F(LoadEngineTable, MissingFileIsReportedAndLeavesTheTableEmpty) {
    app.engines.templates[0] = "stale";
    app.engines.count = 1;
    // A missing file returns false, clears both count and text, and shows one error naming the
    // file.
    EXPECT_FALSE(load_engine_table(app));
    EXPECT_EQ(app.engines.count, 0);
    EXPECT_TRUE(app.engines.templates[0].empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_EQ(ui.messages[0].second, "Unable to Load Engines File 'engines.dat'");
}

TEST_F(LoadEngineTable, ReadsEntriesAndIgnoresOverlongLines) {
    // A line longer than ENGINE_LINE_MAX is skipped whole rather than cut, and a last line without
    // a line end is still read.
    std::string text = "REQ=http://a/" + std::string(ENGINE_LINE_MAX + 10, 'x') + "\r\n";
    text += "REQ=http://b/?q=$QUERY\r\n";
    text += "REQ=http://c/";  // no line end
    testing::write_file(ENGINES_FILE, text);
    EXPECT_TRUE(load_engine_table(app));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(app.engines.count, 2);
    EXPECT_EQ(app.engines.templates[0], "http://b/?q=$QUERY");
    EXPECT_EQ(app.engines.templates[1], "http://c/");
}

TEST_F(LoadEngineTable, ShippedFileLoadsWithNoEngineEnabled) {
    testing::write_file(
        ENGINES_FILE, testing::read_file(std::string(SNAPHOUND_SOURCE_DIR) + "/data/engines.dat"));
    // The shipped data file loads without error, but no entry in it is enabled, so count stays 0.
    EXPECT_TRUE(load_engine_table(app));
    EXPECT_EQ(app.engines.count, 0);
}

TEST(UrlEncodeQuery, FormEncodesTheKeywordText) {
    // Spaces and commas split words, and a run of them becomes a single '+'. Signs such as '+',
    // '%', '$', '<', '&' and '>', bytes above 127 and control characters become upper-case %XX.
    // Letters, digits and * . - _ are kept.
    const std::pair<std::string, std::string> cases[] = {
        {"red cars, blue+vans", "red+cars+blue%2Bvans"},
        {"100%", "100%25"},
        {"a*b.c-d_e", "a*b.c-d_e"},
        {"a,,  , b", "a+b"},
        {"caf\xE9\x01\ttab", "caf%E9%01%09tab"},
        {"$<&>", "%24%3C%26%3E"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(url_encode_query(text), encoded) << text;
}

class BuildEngineSeed : public ::testing::Test {
  protected:
    void use_query(const std::string& keywords) {
        app.project.keywords = keywords;
        build_keyword_list(keywords, app.keyword_list);
    }
    void add_engine(const std::string& request_template) {
        // Appends a template at the next free place and raises count.
        app.engines.templates[app.engines.count++] = request_template;
    }

    RecordingUi ui;
    AppState app{ui};
};

TEST_F(BuildEngineSeed, FillsQueryOnceAndEveryKeyword) {
    use_query("red cars, blue+vans");
    add_engine("http://s.test/find?q=$QUERY&k=$KEYWORD&again=$QUERY&k2=$KEYWORD");
    add_engine("http://plain.test/");
    auto first = build_engine_seed(app);
    ASSERT_TRUE(first);
    // $QUERY is replaced only where it first appears, while every $KEYWORD gets the first keyword
    // unencoded, space included.
    EXPECT_EQ(*first, seed_line("http://s.test/find?q=red+cars+blue%2Bvans&k=red cars"
                                "&again=$QUERY&k2=red cars"));
    EXPECT_EQ(app.scheduler.seed_counter, 1);

    auto second = build_engine_seed(app);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, seed_line("http://plain.test/"));
    EXPECT_EQ(app.scheduler.seed_counter, 2);

    // After the last entry nothing is available, and the counter stays at 2.
    EXPECT_FALSE(engine_seed_available(app));
    EXPECT_FALSE(build_engine_seed(app));
    EXPECT_EQ(app.scheduler.seed_counter, 2);
}

TEST_F(BuildEngineSeed, KeywordPlaceholderStaysWithoutAFirstKeyword) {
    add_engine("http://s.test/?q=$QUERY&k=$KEYWORD");
    app.project.keywords = "cats";  // keyword list never built
    // With no keyword list built, $KEYWORD is left in place, while $QUERY still takes the keyword
    // text.
    EXPECT_EQ(build_engine_seed(app), seed_line("http://s.test/?q=cats&k=$KEYWORD"));

    app.scheduler.seed_counter = 0;
    use_query(",cats");  // empty first keyword
    // An empty first keyword also leaves $KEYWORD in place, and the leading comma encodes as '+'.
    EXPECT_EQ(build_engine_seed(app), seed_line("http://s.test/?q=+cats&k=$KEYWORD"));
}

TEST_F(BuildEngineSeed, KnownTemplateIsSkippedAndTheNextEntryUsed) {
    use_query("cats");
    add_engine("http://known.test/");
    add_engine("http://s.test/?q=$QUERY");
    app.url_set.insert("http://known.test/", 1234);
    // A template already in url_set gives nothing but still uses up its place, so the next call
    // moves on.
    EXPECT_FALSE(build_engine_seed(app));
    EXPECT_EQ(app.scheduler.seed_counter, 1);
    EXPECT_EQ(build_engine_seed(app), seed_line("http://s.test/?q=cats"));
}

TEST_F(BuildEngineSeed, RequestThatDoesNotFitSkipsTheEngine) {
    // Each '%' encodes to three bytes, so the request does not fit. The engine is passed over and
    // its place used up.
    use_query(std::string(1400, '%'));  // encodes to 4200 bytes
    add_engine("http://s.test/?q=$QUERY");
    add_engine("http://plain.test/");
    EXPECT_FALSE(build_engine_seed(app));
    EXPECT_EQ(app.scheduler.seed_counter, 1);
    EXPECT_EQ(build_engine_seed(app), seed_line("http://plain.test/"));
}

TEST_F(BuildEngineSeed, NothingWithoutKeywordsOrBeyondTheTable) {
    for (int i = 0; i < ENGINE_PLACES; ++i) add_engine("http://e" + std::to_string(i) + "/");

    app.project.keywords.clear();
    // Without keywords no seed is built and the counter does not move.
    EXPECT_FALSE(build_engine_seed(app));
    EXPECT_EQ(app.scheduler.seed_counter, 0);

    use_query("cats");
    // The counter also numbers the start seed, so it can run past the table.
    for (int counter : {ENGINE_PLACES, ENGINE_PLACES + 1, -1}) {
        app.scheduler.seed_counter = counter;
        EXPECT_FALSE(engine_seed_available(app)) << counter;
        EXPECT_FALSE(build_engine_seed(app)) << counter;
        EXPECT_EQ(app.scheduler.seed_counter, counter);
    }
    app.scheduler.seed_counter = ENGINE_PLACES - 1;
    // ENGINE_PLACES - 1 is the last valid place, and it holds e19.
    EXPECT_EQ(build_engine_seed(app), seed_line("http://e19/"));
}

TEST(IsEngineHost, FindsTheFragmentsAnywhereWithExactCase) {
    // Fixed host fragments are looked for anywhere in the address with exact case. Upper-case
    // hosts, and a bare domain without the fragment's leading part, are therefore not engines.
    const std::pair<std::string, bool> cases[] = {
        {"http://www.yahoo.com/", true},       {"http://search.excite.com/", true},
        {"http://webcrawler.com/", true},      {"http://mywebcrawler.net/", true},
        {"http://example.com/.lycos./", true}, {"http://www.infoseek.com", true},
        {"http://www.hotbot.com", true},       {"http://www.altavista.com", true},
        {"http://WWW.YAHOO.COM/", false},      {"http://yahoo.com/", false},
        {"http://example.com/", false},
    };
    for (const auto& [address, engine] : cases)
        EXPECT_EQ(is_engine_host(address), engine) << address;
}

}  // namespace
}  // namespace snaphound
