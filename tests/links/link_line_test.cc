/*
 * Checks the fixed-width link line that format_link_line writes and parse_link_line reads back.
 * The line holds a title cut or padded to 50 characters, then "<1>" and the address, then four
 * five-character numbers after "<2>" to "<5>", then the source after "<6>", and one newline. Most
 * tests format a record, parse the text and compare fields. The later tests give the parser
 * malformed, padded and random text, and check that anything it accepts writes back as a single
 * line that parses to the same values.
 */
#include "links/link_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace snaphound {
namespace {

LinkRecord record(std::string title, std::string url, std::uint32_t kind, std::uint32_t status,
                  std::int32_t width, std::int32_t height, std::string source) {
    LinkRecord r;
    r.title = std::move(title);
    r.url = std::move(url);
    r.kind = kind;
    r.status = status;
    r.width = width;
    r.height = height;
    r.source = std::move(source);
    return r;
}

TEST(LinkLine, StartLineLayout) {
    // LINK_KIND_SEED is 0x84, which the record test also checks, so the kind column shows 132. The
    // five-character title is padded with 45 spaces to reach 50, and NO_SOURCE comes out as the
    // asterisks after "<6>".
    const std::string line =
        format_link_line(record("Start", "http://h.example/", LINK_KIND_SEED, 0, 0, 0, NO_SOURCE));
    EXPECT_EQ(line, std::string("Start") + std::string(45, ' ') +
                        "<1>http://h.example/<2>  132<3>    0<4>    0<5>    0<6>******\n");
}

TEST(LinkLine, TitleIsCutOrPaddedToFiftySoTheUrlStartsAtCharacter54) {
    for (const std::string& title : {std::string("Boats"), std::string(60, 'T'), std::string()}) {
        LinkRecord in = record(title, "http://h.example/boats/a.jpg", LINK_KIND_PICTURE,
                               STATUS_VISITED, 640, 480, "http://h.example/boats/");
        const std::string line = format_link_line(in);
        // Index 50 holds "<1>" whatever the title's length, so the address always begins at index
        // 53, the 54th character.
        EXPECT_EQ(line.compare(50, 3, "<1>"), 0) << title;
        EXPECT_EQ(line.compare(53, 28, "http://h.example/boats/a.jpg"), 0) << title;

        LinkRecord out;
        out.offset = 777;
        ASSERT_TRUE(parse_link_line(line, out));
        // A cut title reads back as its first 50 characters, and the padding after a short or
        // empty title is dropped on reading.
        EXPECT_EQ(out.title, title.substr(0, 50));
        EXPECT_EQ(out.url, in.url);
        EXPECT_EQ(out.kind, in.kind);
        EXPECT_EQ(out.status, in.status);
        EXPECT_EQ(out.width, 640);
        EXPECT_EQ(out.height, 480);
        EXPECT_EQ(out.source, in.source);
        EXPECT_EQ(out.offset, 777);  // parsing fills only the line's fields
    }
}

TEST(LinkLine, NumbersAlwaysTakeExactlyFiveCharacters) {
    const std::uint32_t every_status =
        STATUS_VISITED | STATUS_BAD | STATUS_NOT_FOUND | STATUS_IN_LIBRARY | STATUS_UNRELATED |
        STATUS_HOST_NOT_FOUND | STATUS_TIMED_OUT | STATUS_MOVED | STATUS_SAVED;
    const std::uint32_t every_kind = KIND_INDEX | KIND_PAGE | KIND_MEDIA | KIND_GALLERY |
                                     KIND_VERIFIED | KIND_SEED | KIND_HEADER_SEEN | KIND_SERVICE |
                                     KIND_RESERVED | KIND_PICTURE | KIND_MOVIE;
    // Each case holds values out of range. Kind and status are written as their low 16 bits, so
    // 0xFFFFFFFF shows as 65535 and 0x12345 as 0x2345, which is 9029. Width and height are held
    // between 0 and 99999, so -7 and INT_MIN give 0, while 1234567 and 100000 give 99999.
    struct Case {
        std::uint32_t kind, status;
        std::int32_t width, height;
        const char* numbers;  // the text from "<2>" to "<6>"
    } cases[] = {
        {every_kind, every_status, 99999, 0, "<2>15837<3>13788<4>99999<5>    0<6>"},
        {4, 0xFFFFFFFFu, -7, 1234567, "<2>    4<3>65535<4>    0<5>99999<6>"},
        {0x12345, 0x10004, -2147483647 - 1, 100000, "<2> 9029<3>    4<4>    0<5>99999<6>"},
    };
    for (const Case& c : cases) {
        const std::string line = format_link_line(
            record("t", "http://h.example/x", c.kind, c.status, c.width, c.height, "s"));
        // The fixed part is the 50-character title, "<1>", four groups of "<n>" plus five digits,
        // "<6>" and the one-character source: 50 + 3 + 32 + 3 + 1 = 89. The 18-character address
        // and the newline make up the rest.
        EXPECT_EQ(line.size(), 89u + 18 + 1) << line;
        EXPECT_NE(line.find(c.numbers), std::string::npos) << line;
    }
}

TEST(LinkLine, LinesThatAreNotLinkLines) {
    // An empty line, lines with no markers, a line without "<6>", a tail without "<1>" and a line
    // with "<2>" ahead of "<1>" are all rejected, so every marker must appear and in order.
    const char* lines[] = {
        "",
        "URL=http://h.example/                          \n",
        "BODY=\n",
        "title<1>http://h.example/<2>    4<3>    0<4>    0<5>    0\n",  // no "<6>"
        "xample/rest<2>    4<3>    0<4>    0<5>    0<6>******\n",       // a fragment: no "<1>"
        "t<2>    4<1>http://h.example/<3>    0<4>    0<5>    0<6>s\n",  // "<2>" before "<1>"
    };
    for (const char* line : lines) {
        LinkRecord out;
        EXPECT_FALSE(parse_link_line(line, out)) << line;
    }
}

TEST(LinkLine, ParsingTrimsAndReadsNumbersLeniently) {
    LinkRecord out;
    // The title loses the spaces and line ends around it, but the address keeps its spaces.
    // Numbers are read from their leading digits, so "12x" gives 12, "abc" gives 0 and " 007"
    // gives 7. The source keeps its leading spaces but drops its trailing ones and the line end.
    ASSERT_TRUE(parse_link_line(
        "  \r Title  \n<1> http://h.example/ <2>  12x<3>abc<4>-3<5> 007<6>  src  \r\n", out));
    EXPECT_EQ(out.title, "Title");
    EXPECT_EQ(out.url, " http://h.example/ ");
    EXPECT_EQ(out.kind, 12u);
    EXPECT_EQ(out.status, 0u);
    EXPECT_EQ(out.width, -3);
    EXPECT_EQ(out.height, 7);
    EXPECT_EQ(out.source, "  src");

    // A negative kind reads as 0 rather than wrapping, and a status too big for 32 bits is held at
    // the largest value. Nothing after "<6>" gives an empty source.
    ASSERT_TRUE(parse_link_line("t<1>u<2>-5<3>99999999999<4>0<5>0<6>", out));
    EXPECT_EQ(out.kind, 0u);  // a negative flag word would set every bit
    EXPECT_EQ(out.status, 0xFFFFFFFFu);
    EXPECT_EQ(out.source, "");
}

// Page text can put line ends and markers into a title or an address; the
// written line must still be one line that reads back as the same fields.
TEST(LinkLine, LineEndsAndMarkersInsideFieldsCannotShiftTheLine) {
    LinkRecord in = record("Top<1>ten\nboats\r", "http://h.example/a<2>b\nc", LINK_KIND_PAGE,
                           STATUS_VISITED, 0, 0, "http://h.example/\nsrc");
    const std::string line = format_link_line(in);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_EQ(line.back(), '\n');
    LinkRecord out;
    ASSERT_TRUE(parse_link_line(line, out));
    // In the title the marker's brackets become parentheses, the newline becomes a space and the
    // trailing carriage return is trimmed.
    EXPECT_EQ(out.title, "Top(1)ten boats");
    // In the address and the source, '<' and the newline are percent-encoded instead, while '>' is
    // kept.
    EXPECT_EQ(out.url, "http://h.example/a%3C2>b%0Ac");
    EXPECT_EQ(out.kind, LINK_KIND_PAGE);
    EXPECT_EQ(out.status, STATUS_VISITED);
    EXPECT_EQ(out.source, "http://h.example/%0Asrc");
    // Written again from what was read, the line comes out the same.
    EXPECT_EQ(format_link_line(out), line);
}

TEST(LinkLine, RandomBytesNeverBreakTheParserAndParsedLinesWriteBackFaithfully) {
    std::mt19937 random(7);
    // The explicit length keeps the NUL and the 0xFF byte; built from the literal alone, the
    // string would stop at the NUL.
    const std::string alphabet = std::string("<123456>\r\n -09xa\0\xff", 18);
    for (int i = 0; i < 30000; ++i) {
        std::string line;
        const int length = static_cast<int>(random() % 120);
        for (int k = 0; k < length; ++k) {
            // Mostly marker-like text, sometimes any byte at all.
            line += random() % 8 ? alphabet[random() % alphabet.size()]
                                 : static_cast<char>(random() % 256);
        }
        LinkRecord first;
        if (!parse_link_line(line, first))
            continue;
        const std::string written = format_link_line(first);
        ASSERT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
        LinkRecord second;
        ASSERT_TRUE(parse_link_line(written, second)) << written;
        // Writing keeps only the low 16 bits of kind and status and clamps the sizes, so the
        // second read matches those reduced values.
        EXPECT_EQ(second.kind, first.kind & 0xFFFF);
        EXPECT_EQ(second.status, first.status & 0xFFFF);
        EXPECT_EQ(second.width, std::clamp(first.width, 0, 99999));
        EXPECT_EQ(second.height, std::clamp(first.height, 0, 99999));
        // Texts without line ends or NULs come back unchanged (titles cut to 50).
        const bool plain =
            (first.title + first.url + first.source).find_first_of(std::string("\r\n\0", 3)) ==
            std::string::npos;
        // Line ends and NULs may be changed by writing, so only plain texts are compared. The
        // title is compared after the same cut to 50 and with its trailing spaces removed, as the
        // parser removes them.
        if (plain) {
            std::string title = first.title.substr(0, 50);
            while (!title.empty() && title.back() == ' ') title.pop_back();
            EXPECT_EQ(second.title, title);
            EXPECT_EQ(second.url, first.url);
            EXPECT_EQ(second.source, first.source);
        }
    }
}

}  // namespace
}  // namespace snaphound
