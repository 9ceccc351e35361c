#include "page/html_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/text.h"

namespace snaphound {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class DecodeHtmlText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecodeHtmlText, DecodesInPlace) {
    std::string text = GetParam().input;
    decode_html_text(text);
    EXPECT_EQ(text, GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Entities, DecodeHtmlText,
    ::testing::Values(
        TextCase{"AT&amp;T", "AT&T"},
        // Brackets that come out of entities are not taken for tags.
        TextCase{"a &lt;b&gt; c", "a <b> c"},
        TextCase{"&QUOT;x&Amp;", "\"x&"},
        // Capitals keep their case; every other name ignores it.
        TextCase{"&Auml;|&auml;|&AUML;", "\xC4|\xE4|\xE4"},
        TextCase{"&ETH;|&eth;|&Eth;|&THORN;|&yuml;", "\xD0|\xF0|\xF0|\xDE|\xFF"},
        TextCase{"&iexcl;&times;&divide;&frac34;", "\xA1\xD7\xF7\xBE"},
        // Not in the table: deleted without a trace.
        TextCase{"a&nbsp;b&sect;c&bogus;d", "abcd"},
        TextCase{"&#065;", "A"},
        TextCase{"&#65;", "&#65;"},
        TextCase{"&#0065;", "&#0065;"},
        TextCase{"&#0;x", "x"},
        TextCase{"&#-65;x", "x"},
        TextCase{"&#233;t&#1000;", "\xE9t\xE8"},
        // Low 8 bits of 0 would put a NUL into the title.
        TextCase{"a&#256;b&#512;c", "a?b?c"},
        TextCase{"&#99999999999;", "&#99999999999;"},
        // A decoded '&' is looked at again and can start a reference.
        TextCase{"&#038;amp;", "&"},
        // A bare '&' reaches to the first ';' after it, whatever lies between.
        TextCase{"a & b; c", "a  c"},
        TextCase{"AT&T &amp; co", "AT co"},
        // No ';' after it: decoding ends and the rest stays as it is.
        TextCase{"a&amp;b & c &lt", "a&b & c &lt"},
        TextCase{"&", "&"},
        TextCase{std::string("a\0b&amp;c", 9), std::string("a\0b&c", 5)}));

INSTANTIATE_TEST_SUITE_P(
    Tags, DecodeHtmlText,
    ::testing::Values(
        TextCase{"<b>bold</b> text", " bold  text"},
        TextCase{"a<img alt=\"x>y\">b", "a b"},
        TextCase{"a<img alt='x>y'>b", "a b"},
        TextCase{"a<img alt='say \"hi>'>b", "a b"},
        // A quoted run also ends at a line break.
        TextCase{"a<img alt=\"x\n>b", "a b"},
        // An unclosed quote ends tag removal; the rest keeps its tags.
        TextCase{"<i>a</i><a title='x>b<i>c</i>", " a <a title='x>b<i>c</i>"},
        TextCase{"a < b", "a < b"},
        // Tags go first, so an entity inside a tag goes with it.
        TextCase{"<a title='&amp;'>x&amp;y", " x&y"}));
// clang-format on

TEST(FindTagEnd, HonoursQuotedRuns) {
    struct Case {
        std::string text;
        std::size_t from;
        char wanted;
        std::size_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {"a>b", 0, '>', 1},
        {"a>b>", 2, '>', 3},
        {"\"a>\">", 0, '>', 4},
        {"'a>'>", 0, '>', 4},
        {"\"'>\">", 0, '>', 4},   // a single quote inside a double-quoted run is plain
        {"\"a\n>", 0, '>', 3},    // LF ends the run and is passed over
        {"'a\r>", 0, '>', 3},
        {"\"a>", 0, '>', npos},   // the run reaches the end
        {"abc", 0, '>', npos},
        {"a>", 5, '>', npos},
        {"a\"b", 0, '"', 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(find_tag_end(c.text, c.from, c.wanted), c.expected) << c.text;
    }
}

TEST(TextCleanUp, NormaliseHalvesSpaceRuns) {
    const TextCase cases[] = {
        {"a b", "a b"},
        {"a  b", "a b"},
        {"a   b", "a  b"},
        {"a    b", "a  b"},
        {"a\tb\nc\rd", "a b c d"},
        {"a \r\n b", "a  b"},
        {"  ", " "},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        std::string text = c.input;
        normalise_spaces(text);
        EXPECT_EQ(text, c.expected) << '"' << c.input << '"';
    }
}

TEST(TextCleanUp, TrimRemovesSpacesCrLfButNotTabs) {
    const TextCase both[] = {
        {" \r\n\tx y \n", "\tx y"},
        {"x", "x"},
        {" \r\n ", ""},
        {"", ""},
    };
    for (const TextCase& c : both) {
        std::string text = c.input;
        trim_text(text);
        EXPECT_EQ(text, c.expected);
    }
    std::string text = " x \t \r\n";
    trim_right(text);
    EXPECT_EQ(text, " x \t");
}

TEST(TextCleanUp, EscapePercentDoublesEveryPercent) {
    std::string text = "100% a%%b";
    escape_percent(text);
    EXPECT_EQ(text, "100%% a%%%%b");
}

TEST(DecodeHtmlTextLarge, MegabyteInputsStayLinear) {
    // Shapes that would make a naive decoder rescan or shift the whole text
    // for every reference or tag.
    std::string refs;
    for (int i = 0; i < 200000; ++i) refs += "&amp;";
    decode_html_text(refs);
    EXPECT_EQ(refs, std::string(200000, '&'));

    std::string tags;
    for (int i = 0; i < 200000; ++i) tags += "<b>x";
    decode_html_text(tags);
    EXPECT_EQ(tags.size(), 400000u);

    std::string unfinished(1000000, '\'');
    unfinished[0] = '<';
    decode_html_text(unfinished);
    EXPECT_EQ(unfinished.size(), 1000000u);

    std::string numeric;
    for (int i = 0; i < 200000; ++i) numeric += "&#1";
    numeric += ";";
    std::string before = numeric;
    decode_html_text(numeric);
    EXPECT_EQ(numeric, before);
}

TEST(DecodeHtmlTextFuzz, RandomBytesNeverGrowOrCrash) {
    // Bytes drawn mostly from the characters the routines react to.
    const std::string alphabet = std::string("<>&;#\"'\r\n\t 0123456789aAmpltgquoETH\0\xFF", 36);
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 64);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        int n = length(rng);
        for (int i = 0; i < n; ++i) text.push_back(alphabet[pick(rng)]);

        std::size_t end = find_tag_end(text, 0, '>');
        if (end != npos) {
            ASSERT_LT(end, text.size());
            ASSERT_EQ(text[end], '>');
        }
        std::string decoded = text;
        decode_html_text(decoded);
        ASSERT_LE(decoded.size(), text.size()) << text;
        std::string spaced = decoded;
        normalise_spaces(spaced);
        ASSERT_LE(spaced.size(), decoded.size());
        trim_text(spaced);
    }
}

}  // namespace
}  // namespace snaphound
