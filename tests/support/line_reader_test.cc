/*
 * Tests read_line against a temporary stdio stream. Lines come back with their LF and a last line
 * without one. The stream is left just after the LF, so a seek back rereads a line. Long lines are
 * cut into pieces of at most 4095 bytes, a NUL is dropped only at a line start, and an empty or
 * null stream yields nothing. StreamWith supplies the bytes and all_pieces gathers pieces until
 * read_line returns false.
 */
#include "support/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace snaphound {
namespace {

// A temporary stream holding `bytes`, positioned at its start.
struct StreamWith {
    // The bytes are written and then rewound, so the first read_line starts at byte 0.
    explicit StreamWith(const std::string& bytes) : file(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~StreamWith() { std::fclose(file); }
    std::FILE* file;
};

std::vector<std::string> all_pieces(std::FILE* file) {
    std::vector<std::string> pieces;
    std::string line;
    while (read_line(file, line)) pieces.push_back(line);
    return pieces;
}

TEST(LineReader, ReturnsLinesWithTheirLfAndALastLineWithout) {
    // The CR of "third\r\n" stays in its piece, and the unterminated "no end" is still returned.
    StreamWith s(std::string("first\n\nthird\r\nno end"));
    EXPECT_EQ(all_pieces(s.file),
              (std::vector<std::string>{"first\n", "\n", "third\r\n", "no end"}));
    std::string line = "stale";
    // Once the stream is exhausted, read_line returns false and also empties `line`, so stale text
    // never survives.
    EXPECT_FALSE(read_line(s.file, line));
    EXPECT_TRUE(line.empty());
}

TEST(LineReader, LeavesTheStreamJustAfterTheLf) {
    StreamWith s("abc\ndefgh\nij");
    std::string line;
    ASSERT_TRUE(read_line(s.file, line));
    // "abc\n" is 4 bytes, so the position is 4; adding "defgh\n" brings it to 10.
    EXPECT_EQ(std::ftell(s.file), 4);
    ASSERT_TRUE(read_line(s.file, line));
    EXPECT_EQ(std::ftell(s.file), 10);
    // A seek to a remembered line start reads that line again, as the
    // scheduler does with ScanPosition.
    std::fseek(s.file, 4, SEEK_SET);
    ASSERT_TRUE(read_line(s.file, line));
    EXPECT_EQ(line, "defgh\n");
}

TEST(LineReader, CutsLongLinesIntoPiecesOfAtMost4095Bytes) {
    struct Case {
        std::size_t text_length;  // bytes before the LF
        std::vector<std::size_t> piece_lengths;
    } cases[] = {
        {4094, {4095}},     // with its LF it just fits
        {4095, {4095, 1}},  // the LF comes alone
        {10000, {4095, 4095, 1811}},
    };
    for (const Case& c : cases) {
        std::string text(c.text_length, 'x');
        StreamWith s(text + "\nnext\n");
        std::vector<std::string> pieces = all_pieces(s.file);
        ASSERT_EQ(pieces.size(), c.piece_lengths.size() + 1) << c.text_length;
        std::string joined;
        for (std::size_t i = 0; i < c.piece_lengths.size(); ++i) {
            EXPECT_EQ(pieces[i].size(), c.piece_lengths[i]) << c.text_length << " piece " << i;
            const bool last = i + 1 == c.piece_lengths.size();
            // Only the final piece of a cut line ends in LF, so a 4095-byte piece never looks like
            // a complete line.
            EXPECT_EQ(pieces[i].back() == '\n', last) << c.text_length << " piece " << i;
            joined += pieces[i];
        }
        EXPECT_EQ(joined, text + "\n");
        EXPECT_EQ(pieces.back(), "next\n");
    }
}

TEST(LineReader, DropsANulOnlyWhereALineBegins) {
    // These are 13 bytes. The leading NUL is dropped, the NUL inside "tw\0o" is kept, the NUL
    // before the lone LF is dropped, and the final lone NUL produces no piece at all.
    StreamWith s(std::string("\0one\ntw\0o\n\0\n\0", 13));
    EXPECT_EQ(all_pieces(s.file),
              (std::vector<std::string>{"one\n", std::string("tw\0o\n", 5), "\n"}));
}

TEST(LineReader, EmptyStreamOrNoStreamReadsNothing) {
    StreamWith s("");
    std::string line;
    EXPECT_FALSE(read_line(s.file, line));
    // A null stream reports false instead of being read.
    EXPECT_FALSE(read_line(nullptr, line));
}

}  // namespace
}  // namespace snaphound
