/*
 * Tests the fixed-width project header. format_project_header must produce PROJECT_HEADER_SIZE
 * bytes in 18 lines, clamping numbers, flattening line feeds and cutting long text.
 * apply_project_header_line must read such lines back into ProjectSettings. reload feeds a header
 * through the applier one line at a time, starting from the settings passed in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "store/project_file.h"

namespace snaphound {
namespace {

// into is taken by value, so the caller's settings are never changed; lines without a known key
// leave the copy as passed.
ProjectSettings reload(const std::string& header, ProjectSettings into = {}) {
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) apply_project_header_line(line, into);
    return into;
}

TEST(ProjectHeader, IsFixedWidthAndReadsBack) {
    ProjectSettings s;
    s.url = "http://127.0.0.1/start.html";
    s.keywords = "cars,+red";
    s.directory = "/tmp/pics/";
    s.maxx = 300;
    s.maxy = 45;
    s.limit = 1;
    s.verify = 1;
    s.overwrite = 0;

    // Numbers are zero-padded to fixed widths: sizes to four digits, so 300 prints as 0300, and
    // flags to two, so overwrite 0 prints as OVERWRITE=00. The header starts with a 20-byte OWNER
    // line and ends with "BODY=\n".
    const std::string header = format_project_header(s);
    ASSERT_EQ(header.size(), PROJECT_HEADER_SIZE);
    EXPECT_EQ(header.substr(0, 20), "OWNER=Snaphound 104\n");
    EXPECT_NE(header.find("\nMAXX=0300\n"), std::string::npos);
    EXPECT_NE(header.find("\nMAXY=0045\n"), std::string::npos);
    EXPECT_NE(header.find("\nUSELIB=01\n"), std::string::npos);
    EXPECT_NE(header.find("\nOVERWRITE=00\n"), std::string::npos);
    EXPECT_EQ(header.substr(header.size() - 6), "BODY=\n");

    // Trailing padding is trimmed by the reader before a line is applied.
    std::string trimmed;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        // On an all-blank line find_last_not_of returns npos, and npos + 1 wraps to 0, so such a
        // line is erased completely.
        line.erase(line.find_last_not_of(' ') + 1);
        trimmed += line + "\n";
    }
    const ProjectSettings back = reload(trimmed);
    EXPECT_EQ(back.url, s.url);
    EXPECT_EQ(back.keywords, s.keywords);
    EXPECT_EQ(back.directory, s.directory);
    EXPECT_EQ(back.maxx, 300);
    EXPECT_EQ(back.maxy, 45);
    EXPECT_EQ(back.limit, 1);
    EXPECT_EQ(back.verify, 1);
    EXPECT_EQ(back.overwrite, 0);
    EXPECT_EQ(back.skip, 1);
}

// Values that would print wider, and texts that would break a line, must
// never move the body.
TEST(ProjectHeader, HostileValuesKeepTheLength) {
    struct Case {
        const char* what;
        void (*set)(ProjectSettings&);
        const char* expected_line;
    };
    // Sizes clamp to 0..9999 and flags to 0..99, and a line feed inside text becomes a blank. Text
    // fields are padded or cut to a fixed width, so a 200-character URL still leaves KEYWORDS= at
    // the start of the next line.
    const Case cases[] = {
        {"size above 9999", [](ProjectSettings& s) { s.maxx = 123456; }, "\nMAXX=9999\n"},
        {"negative size", [](ProjectSettings& s) { s.maxy = -7; }, "\nMAXY=0000\n"},
        {"negative flag", [](ProjectSettings& s) { s.pic = -1; }, "\nPIC=00\n"},
        {"three-digit flag", [](ProjectSettings& s) { s.search = 100; }, "\nSEARCH=99\n"},
        {"line feed in url", [](ProjectSettings& s) { s.url = "http://a/\nPIC=00"; },
         "\nURL=http://a/ PIC=00"},
        {"line feed in query", [](ProjectSettings& s) { s.keywords = "a\nb"; }, "\nKEYWORDS=a b "},
        {"long url is cut", [](ProjectSettings& s) { s.url = std::string(200, 'u'); },
         "\nKEYWORDS="},
    };
    for (const Case& c : cases) {
        ProjectSettings s;
        c.set(s);
        const std::string header = format_project_header(s);
        EXPECT_EQ(header.size(), PROJECT_HEADER_SIZE) << c.what;
        // 18 line feeds whatever the input, so no value can start an extra line.
        EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 18) << c.what;
        EXPECT_NE(header.find(c.expected_line), std::string::npos) << c.what;
    }
    ProjectSettings long_url;
    long_url.url = std::string(200, 'u');
    // The URL field holds 80 characters, so everything after the 80th of a longer URL is lost.
    EXPECT_EQ(reload(format_project_header(long_url)).url, std::string(80, 'u'));
}

TEST(ProjectHeader, FirstContainedKeyDecides) {
    ProjectSettings s;
    s.keywords = "old";
    // "URL=" is tested before "KEYWORDS=", and the value starts after the
    // line's first '='.
    apply_project_header_line("KEYWORDS=cars,URL=x", s);
    EXPECT_EQ(s.url, "cars,URL=x");
    EXPECT_EQ(s.keywords, "old");

    apply_project_header_line("OWNER=Snaphound 104", s);
    apply_project_header_line("COLOUR=12", s);
    EXPECT_EQ(s.url, "cars,URL=x");
    apply_project_header_line("MAXX=abc", s);
    EXPECT_EQ(s.maxx, 0);
}

}  // namespace
}  // namespace snaphound
