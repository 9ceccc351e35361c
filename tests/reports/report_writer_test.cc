// The report writer on a small hand-made project: the reports compared byte
// for byte with expected files, the find report, snippets and failures.

#include "reports/report_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "reports/keyword_find.h"
#include "reports/report_fixture.h"
#include "shell/app_state.h"
#include "support/files.h"

namespace snaphound::testing {
namespace {

// The eight reports a full run writes, listed in the order their snippet heads are numbered,
// followed by the index page; find.htm is never among them.
constexpr std::array<const char*, 9> FULL_FILES = {"pic.htm",      "verified.htm", "movie.htm",
                                                   "download.htm", "links.htm",    "pending.htm",
                                                   "bad.htm",      "other.htm",    "shound.htm"};

class ReportWriter : public TempDirTest {
protected:
    // Every test starts from golden.hnt, the fixture lines plus one malformed and one cut-off
    // line, with the app pointed at it.
    void SetUp() override {
        TempDirTest::SetUp();
        write_file("golden.hnt", project_text(golden_lines(), golden_extra_body()));
        app.project_path = "golden.hnt";
        // The golden reports were written with this project directory, so it has to match them.
        app.project.directory = "pics/";
    }

    // build_find_list must run after lastfind changes so the list holds the new keywords; an
    // ASSERT failing here only returns from this helper, and the calling test goes on.
    void find(const std::string& keywords) {
        app.settings.lastfind = keywords;
        build_find_list(app);
        ASSERT_TRUE(write_reports(app, ReportMode::Find));
    }

    // app is built from ui, so ui has to be declared first to be constructed before it.
    RecordingUi ui;
    AppState app{ui};
};

TEST_F(ReportWriter, FullModeWritesTheExpectedReportsAndIndexPage) {
    // A marker value, to show that a full run leaves the scan position alone.
    app.hunt_file.scan_position = 777;
    ASSERT_TRUE(write_reports(app, ReportMode::Full));

    for (const char* name : FULL_FILES)
        EXPECT_EQ(read_file(name), read_file(golden_path(name))) << name;
    EXPECT_FALSE(file_exists("find.htm"));
    EXPECT_TRUE(ui.messages.empty());
    // A full run that finishes ends with modrep at 0, while the runs that stop early below leave
    // it at 1.
    EXPECT_EQ(app.settings.modrep, 0);
    EXPECT_EQ(app.hunt_file.scan_position, 777);
    ASSERT_FALSE(ui.progress_texts.empty());
    // The banner comes first; line counts follow it, as the progress test shows.
    EXPECT_EQ(ui.progress_texts.front(), "Writing Reports. Please Wait....");
}

TEST_F(ReportWriter, FindModeListsMatchingPicturesAndMoviesOnly) {
    // Stale contents in every full-report file show that a Find run rewrites none of them.
    for (const char* name : FULL_FILES) write_file(name, "old");
    // Set to 1 so the test can see that Find mode keeps modrep, unlike a full run.
    app.settings.modrep = 1;
    app.hunt_file.scan_position = 777;

    find("sunset, beach");

    EXPECT_EQ(read_file("find.htm"), read_file(golden_path("find.htm")));
    // Three rows: the two beach pictures and sunsets.jpg, whose title holds "sunset"; the reserved
    // beach picture, the broken line and all pages stay out.
    EXPECT_EQ(app.find_entries, 3);
    for (const char* name : FULL_FILES) EXPECT_EQ(read_file(name), "old") << name;
    EXPECT_EQ(app.settings.modrep, 1);
    EXPECT_EQ(app.hunt_file.scan_position, 777);
}

TEST_F(ReportWriter, FindKeywordsDecideWhichRowsAreListed) {
    struct Case {
        const char* keywords;
        // Compared with app.find_entries, the number of rows the find report listed.
        long entries;
        std::vector<const char*> listed;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        // A space before the comma stays in the keyword: "Sunsets" no longer matches.
        {"sunset , beach", 2, {"sunset.jpg", "holiday-beach-01.jpg"}, {"sunsets.jpg"}},
        // Matches on pages (and on reserved or malformed lines) never count.
        {"home, hidden, recipes, broken, reserved", 0, {}, {"Beach home", "hidden", "Broken"}},
        // The address alone is enough, in any letter case.
        {"MPG", 1, {"Surf movie"}, {"sunset.jpg"}},
        {"", 0, {}, {"<a href"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keywords);
        // One app serves every case, so each case also shows that find_entries and find.htm are
        // rebuilt from scratch, not added to.
        find(c.keywords);
        EXPECT_EQ(app.find_entries, c.entries);
        const std::string page = read_file("find.htm");
        for (const char* text : c.listed) EXPECT_NE(page.find(text), std::string::npos) << text;
        for (const char* text : c.absent) EXPECT_EQ(page.find(text), std::string::npos) << text;
    }
}

TEST_F(ReportWriter, SnippetsAreNumberedInWritingOrderAndTheCounterWraps) {
    // Snippet 2 is left empty; each written snippet takes one number, so both $COUNT in snippet 1
    // show the same value.
    app.snippets = {"[zero $COUNT]", "[one $COUNT $COUNT]", "", "[three $COUNT]", "[four $COUNT]"};
    // Starting at 97 forces the wrap: after 99 the counter goes back to 1, not to 0 or 100.
    app.settings.next = 97;
    ASSERT_TRUE(write_reports(app, ReportMode::Full));

    // Heads first, in report order: pic.htm takes 97 and 98, verified.htm 99 and 1.
    const std::string pic = read_file("pic.htm");
    // The head comes right after the body tag: snippet 1, then snippet 0, then the report heading.
    EXPECT_NE(pic.find("ALINK=\"#000000\">[one 97 97]\n[zero 98]\n<font size=+3>"),
              std::string::npos);
    const std::string verified = read_file("verified.htm");
    EXPECT_NE(verified.find("[one 99 99]\n[zero 1]\n"), std::string::npos);
    // Eight heads use 16 numbers (97..99, 1..13), the eight tails 14..21 in
    // the same order, then the index page 22..25.
    EXPECT_NE(pic.find("</pre>[three 14]\n</BODY>\n</HTML>\n"), std::string::npos);
    EXPECT_NE(read_file("other.htm").find("</pre>[three 21]\n</BODY>"), std::string::npos);
    const std::string index = read_file("shound.htm");
    EXPECT_NE(index.find("ALINK=\"#000000\">[one 22 22]\n<table>"), std::string::npos);
    EXPECT_NE(index.find("width=120>\n[four 23]\n&nbsp;"), std::string::npos);
    EXPECT_NE(index.find("<ul>\n[zero 24]\n<font size=+1>"), std::string::npos);
    EXPECT_NE(index.find("<br>\n[three 25]\n</td></tr></table>\n"), std::string::npos);
    EXPECT_EQ(index.find("</BODY>"), std::string::npos);
    // 25 was the last number used, so next holds the one after it.
    EXPECT_EQ(app.settings.next, 26);
}

TEST_F(ReportWriter, FailuresStopTheRunWithTheirMessage) {
    // A directory in the way of a report: the files created before it stay,
    // the ones after it are never made.
    ASSERT_EQ(::mkdir("pic.htm", 0755), 0);
    // pic.htm is a directory, so opening it fails and the run returns false with exactly one
    // message.
    EXPECT_FALSE(write_reports(app, ReportMode::Full));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              std::make_pair(std::string("Error"), std::string("Unable to open file 'pic.htm'")));
    // bad.htm is opened before pic.htm and verified.htm after it, so only bad.htm exists.
    EXPECT_TRUE(file_exists("bad.htm"));
    EXPECT_FALSE(file_exists("verified.htm"));
    EXPECT_FALSE(file_exists("shound.htm"));
    EXPECT_EQ(app.settings.modrep, 1);

    ui.messages.clear();
    ASSERT_EQ(::mkdir("find.htm", 0755), 0);
    // A stale 5, to show that a Find run that fails resets the count to 0 instead of keeping it.
    app.find_entries = 5;
    app.settings.lastfind = "beach";
    build_find_list(app);
    EXPECT_FALSE(write_reports(app, ReportMode::Find));
    EXPECT_EQ(app.find_entries, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].second, "Unable to open file 'find.htm'");
}

TEST_F(ReportWriter, AProjectThatCannotBeOpenedStopsTheRun) {
    app.project_path = "missing/golden.hnt";
    app.hunt_file.scan_position = 777;
    // An unreadable project stops the run before the index page is written and leaves modrep and
    // scan_position as they were.
    EXPECT_FALSE(write_reports(app, ReportMode::Full));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].second, "Unable to open file 'missing/golden.hnt'");
    EXPECT_FALSE(file_exists("shound.htm"));
    EXPECT_EQ(app.settings.modrep, 1);
    EXPECT_EQ(app.hunt_file.scan_position, 777);
}

TEST_F(ReportWriter, AnIndexPageThatCannotBeWrittenIsSkippedQuietly) {
    // Unlike a report, an index page that cannot be opened is not an error: no message, true is
    // returned, the reports still match their golden files and modrep is still cleared.
    ASSERT_EQ(::mkdir("shound.htm", 0755), 0);
    EXPECT_TRUE(write_reports(app, ReportMode::Full));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(read_file("links.htm"), read_file(golden_path("links.htm")));
    EXPECT_EQ(app.settings.modrep, 0);
}

TEST_F(ReportWriter, ProgressCountsLinesAboutEveryHundred) {
    std::vector<FixtureLine> lines(250, {"Page", "http://127.0.0.1/p.html", 4, 0, 0, 0, "******"});
    write_file("many.hnt", project_text(lines));
    app.project_path = "many.hnt";
    ASSERT_TRUE(write_reports(app, ReportMode::Full));
    // After the banner, progress shows the line count at 100 and 200; the 50 lines past 200 add no
    // further text.
    EXPECT_EQ(ui.progress_texts,
              (std::vector<std::string>{"Writing Reports. Please Wait....", "100", "200"}));
    // All 250 lines are status-0 pages, so the index counts all of them under pending.htm.
    EXPECT_NE(read_file("shound.htm").find("<td>250</td><td><a href=\"pending.htm\">"),
              std::string::npos);
}

TEST(ReportRows, EscapedTextKeepsItsColumns) {
    ReportLine page;
    page.title = "Q&A <b>";  // 7 stored characters: 43 dots
    page.url = "http://127.0.0.1/q?a=\"1\"&b=<2>";
    page.source = "http://127.0.0.1/\"><script>";
    // The title is padded to 50 columns by its stored length, 7 + 43, before escaping, so entities
    // widen the HTML but not the padding; the URL and source are escaped the same way inside their
    // attributes.
    EXPECT_EQ(
        page_row(page),
        "<a href=\"http://127.0.0.1/q?a=&quot;1&quot;&amp;b=&lt;2&gt;\">Q&amp;A &lt;b&gt;</a>" +
            std::string(43, '.') +
            " <a href=\"http://127.0.0.1/&quot;&gt;&lt;script&gt;\">source</a>"
            "   http://127.0.0.1/q?a=&quot;1&quot;&amp;b=&lt;2&gt;\n");

    ReportLine picture;
    picture.title = "Tom & Jerry's \"best\" <moments> on the beach";  // cut to 29 stored
    picture.url = "http://127.0.0.1/t&j.jpg";
    picture.kind = 0x1008;
    picture.width_text = "  640";
    picture.height_text = "<480>";  // not a number: no size
    picture.source = "******";
    // With local links on, the title links to the URL's file name under the given directory,
    // escaped like everything else, and the web address gets its own URL link; the unreadable
    // height leaves the 9-wide size field blank before the 7 dots.
    EXPECT_EQ(
        picture_row(picture, true, "dl/<x>/"),
        "<a href=\"dl/&lt;x&gt;/t&amp;j.jpg\">Tom &amp; Jerry's &quot;best&quot; &lt;moments</a>."
        "         ....... <a href=\"http://127.0.0.1/t&amp;j.jpg\">URL</a>    "
        "<a href=\"******\">source</a>   http://127.0.0.1/t&amp;j.jpg\n");
}

TEST(ReportRows, PictureRowEdges) {
    struct Case {
        const char* what;
        ReportLine line;
        std::string row;
    };
    auto line = [](const char* title, const char* url, std::uint32_t kind, const char* w,
                   const char* h) {
        ReportLine l;
        l.title = title;
        l.url = url;
        l.kind = kind;
        l.width_text = w;
        l.height_text = h;
        l.source = "s";
        return l;
    };
    // Each case pads the title cell to 30 columns (8 + 22, 5 + 25, 1 + 29); an empty title becomes
    // "No Title", and the movie row shows its file name c.mpg in place of the title Clip.
    const Case cases[] = {
        {"no slash: the title stays even when short", line("", "nothing", 0x1008, "    0", "    0"),
         "<a href=\"nothing\">No Title</a>" + std::string(22, '.') + std::string(9, ' ') +
             std::string(7, '.') + " <a href=\"s\">source</a>   nothing\n"},
        {"a movie with a size shows it", line("Clip", "http://h/c.mpg", 0x2008, "  320", "  240"),
         "<a href=\"http://h/c.mpg\">c.mpg</a>" + std::string(25, '.') + " 320x240 " +
             std::string(7, '.') + " <a href=\"s\">source</a>   http://h/c.mpg\n"},
        {"a size wider than its column gets no dots",
         line("x", "http://h/", 0x1008, "12345678901234", "1"),
         "<a href=\"http://h/\">x</a>" + std::string(29, '.') + " 12345678901234x1  " +
             "<a href=\"s\">source</a>   http://h/\n"},
    };
    // With local links off, the title links the web address itself and no separate URL link is
    // added.
    for (const Case& c : cases) EXPECT_EQ(picture_row(c.line, false, ""), c.row) << c.what;
}

TEST(ReportRows, LinesNeedEveryMarkerInOrder) {
    // Fields are split at <1> through <6>: the title keeps its leading spaces but loses its
    // trailing ones, width and height keep their padding as text, kind and status become numbers,
    // and the source is trimmed at both ends, CRLF included.
    const auto parsed = parse_report_line(
        "  Lead space   <1>http://h/a<2> 4104<3> 8192<4>  640<5>  480<6>  http://h/ \r\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->title, "  Lead space");
    EXPECT_EQ(parsed->url, "http://h/a");
    EXPECT_EQ(parsed->kind, 4104u);
    EXPECT_EQ(parsed->status, 8192u);
    EXPECT_EQ(parsed->width_text, "  640");
    EXPECT_EQ(parsed->height_text, "  480");
    EXPECT_EQ(parsed->source, "http://h/");

    // A line without <6>, one with <1> and <2> swapped, and an empty line are all rejected.
    for (const char* bad : {"t<1>u<2>4<3>0<4>0<5>0", "t<2>u<1>4<3>0<4>0<5>0<6>s", ""})
        EXPECT_FALSE(parse_report_line(bad)) << bad;
    // The rest of a line after a NUL byte is not part of it.
    EXPECT_FALSE(parse_report_line(std::string_view("t<1>u<2>4<3>0<4>0\0<5>0<6>s", 26)));
}

}  // namespace
}  // namespace snaphound::testing
