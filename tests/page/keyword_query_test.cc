#include "page/keyword_query.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/project_settings.h"
#include "support/text.h"

namespace snaphound {
namespace {

TEST(RewriteQuery, SpelledOutConnectivesBecomeCommaForm) {
    const std::pair<std::string, std::string> cases[] = {
        {"cats AND dogs", "cats,+dogs"},
        {"cats and dogs", "cats,+dogs"},
        {"cats OR dogs", "cats,dogs"},
        {"cats NOT dogs", "cats,-dogs"},
        {"cats, NOT dogs", "cats,-dogs"},
        {"cats, +  photo, - dogs", "cats, +photo, -dogs"},
        {"a,,,,b", "a,b"},
        // The space a rule consumes cannot start the next occurrence.
        {"cats AND AND dogs", "cats,+AND dogs"},
        {"candor ORANGE, ANDES", "candor ORANGE, ANDES"},
        {"", ""},
    };
    for (const auto& [query, stored] : cases) EXPECT_EQ(rewrite_query(query), stored) << query;
}

// The one-pass rewriting must give exactly what replacing the first
// occurrence over and over gives.
TEST(RewriteQuery, MatchesRepeatedFirstReplacementOnRandomText) {
    const std::string alphabet = " ,+-ANDORTnot";
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string query;
        for (int i = 0; i < 24; ++i) query.push_back(alphabet[pick(rng)]);
        std::string expected = query;
        replace_all_repeatedly(expected, " AND ", ",+", true);
        replace_all_repeatedly(expected, " OR ", ",", true);
        replace_all_repeatedly(expected, " NOT ", ",-", true);
        replace_all_repeatedly(expected, "+ ", "+", false);
        replace_all_repeatedly(expected, "- ", "-", false);
        replace_all_repeatedly(expected, ",,", ",", false);
        ASSERT_EQ(rewrite_query(query), expected) << '"' << query << '"';
    }
}

TEST(ParseQueryText, FillsAddressAndStoredQuery) {
    struct Case {
        std::string url_field;
        std::string url;
    };
    const Case cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"  example.com/a \r\n", "http://example.com/a"},
        {"https://example.com/", "https://example.com/"},
        {" \r\n", ""},
    };
    for (const Case& c : cases) {
        ProjectSettings project;
        parse_query_text(c.url_field, "cats AND dogs", project);
        EXPECT_EQ(project.url, c.url) << c.url_field;
        EXPECT_EQ(project.keywords, "cats,+dogs");
    }

    ProjectSettings project;
    parse_query_text("x", std::string(5000, 'q'), project);
    EXPECT_EQ(project.keywords.size(), QUERY_FIELD_MAX);
}

std::vector<std::string> words_of(const KeywordList& list) {
    return std::vector<std::string>(list.words.begin(), list.words.begin() + list.count);
}

TEST(BuildKeywordList, SplitsAtCommasDroppingOnlyLeadingWhitespace) {
    KeywordList list;
    build_keyword_list("  cats, dogs ,\t+big red,", list);
    EXPECT_TRUE(list.built);
    EXPECT_EQ(words_of(list), (std::vector<std::string>{"cats", "dogs ", "+big red", ""}));

    std::string many;
    for (int i = 1; i <= 25; ++i) many += "k" + std::to_string(i) + ",";
    build_keyword_list(many, list);
    ASSERT_EQ(list.count, MAX_KEYWORDS);
    EXPECT_EQ(list.words[18], "k19");

    // A new query replaces the old one entirely.
    build_keyword_list("a,b,c,d,e", list);
    build_keyword_list("x,y", list);
    EXPECT_EQ(words_of(list), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(list.words[2].empty());
}

TEST(TextIsRelated, RequirementsVetoesAndMatches) {
    struct Case {
        std::string query;
        std::string text;
        bool related;
    };
    std::string nineteen_fillers;
    for (int i = 0; i < 19; ++i) nineteen_fillers += "zz" + std::to_string(i) + ",";
    const Case cases[] = {
        {"cats, +photo", "Cats in a PHOTO", true},
        {"cats, +photo", "cats only", false},
        {"cats, +photo", "photo only", false},
        {"cats, -photo", "cats with photographs", false},
        {"cats, -photo", "cats alone", true},
        {"cats, dogs", "hot dogs", true},
        {"cats, dogs", "birds", false},
        // Only requirements: one must also occur with its '+' in front.
        {"+cats", "cats", false},
        {"+cats", "a +cats b", true},
        {"-photo", "cats", false},
        {"cat", "CONCATENATE", true},
        {"", "anything", true},
        {",cats", "dogs", true},
        // A lone '+' requires an empty keyword, which never occurs.
        {"cats,+", "cats + dogs", false},
        // The 20th keyword is not part of the list.
        {nineteen_fillers + "dogs", "dogs", false},
    };
    for (const Case& c : cases) {
        KeywordList list;
        build_keyword_list(c.query, list);
        EXPECT_EQ(text_is_related(list, c.text), c.related) << c.query << " / " << c.text;
    }

    KeywordList absent;
    absent.words[0] = "cats";
    absent.count = 1;
    EXPECT_TRUE(text_is_related(absent, "dogs")) << "a list never built accepts every text";
}

}  // namespace
}  // namespace snaphound
