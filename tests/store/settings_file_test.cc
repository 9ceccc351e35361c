/*
 * Tests reading and writing the "shound.ini" settings file. They check the following: a missing
 * file leaves the defaults alone, every stored field survives a write and a read, the text comes
 * out in a fixed key order, and single lines are matched by key, clamped and parsed. They also
 * check that CR/LF and trailing spaces are trimmed, that the last duplicate wins, and that an
 * unwritable file is reported through the UI.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>

#include "store/global_settings.h"
#include "store/project_settings.h"
#include "store/settings_file.h"
#include "store_fixture.h"

namespace snaphound::testing {
namespace {

using SettingsFile = StoreTest;

// No "shound.ini" exists in the fresh temporary directory, so read_settings must change nothing
// and report nothing.
TEST_F(SettingsFile, MissingFileKeepsTheDefaults) {
    read_settings(app);
    EXPECT_EQ(app.settings.packcount, 10);
    EXPECT_EQ(app.settings.port, 8080);
    EXPECT_EQ(app.settings.timeout, 4000);
    EXPECT_EQ(app.settings.exclude, DEFAULT_EXCLUDE_LIST);
    EXPECT_EQ(app.project.maxx, 300);
    EXPECT_EQ(app.project.maxy, 300);
    EXPECT_EQ(app.project.skip, 1);
    EXPECT_TRUE(ui.messages.empty());
}

// Every field is set away from its default so that a value which is not written or read back shows
// up as a mismatch.
TEST_F(SettingsFile, EveryStoredValueSurvivesAWriteAndRead) {
    GlobalSettings& g = app.settings;
    ProjectSettings& p = app.project;
    g.packcount = 7;
    g.browser = "/usr/bin/browser --flag=a=b";
    g.project = "cars.hnt";
    g.proxy = "127.0.0.1";
    g.port = 3128;
    g.timeout = 250;
    g.lastfind = "red,blue";
    g.sort = 3;
    g.lastwarn = 105;
    g.version = 106;
    g.upgrade = 4;
    g.upgradenew = 5;
    g.news = 6;
    g.next = 42;
    g.modrep = 0;
    g.exclude = "a.example,b.example";
    g.open_in_new_window = 1;
    g.vendor_message_url = "http://127.0.0.1:9000/msg?port=1&version=2&next=3";
    g.vendor_index_url = "http://127.0.0.1:9000/index";
    p.directory = "/tmp/pics/";
    p.limit = 1;
    p.search = 0;
    p.recurse = 0;
    p.pic = 0;
    p.movie = 0;
    p.maxx = 640;
    // 9999 is the top of the height range, so it must pass through without being clamped.
    p.maxy = 9999;
    p.download = 1;
    p.overwrite = 0;
    p.verify = 0;
    p.skip = 0;
    ASSERT_TRUE(write_settings(app));

    // A separate AppState with its own UI reads the file, so nothing can carry over in memory from
    // the writing side.
    RecordingUi other_ui;
    AppState back(other_ui);
    read_settings(back);
    // Comparing the formatted text covers every key that format_settings emits in one check.
    EXPECT_EQ(format_settings(back.settings, back.project), format_settings(g, p));
    EXPECT_EQ(back.settings.browser, g.browser);
    EXPECT_EQ(back.settings.vendor_message_url, g.vendor_message_url);
    EXPECT_EQ(back.settings.port, 3128);
    EXPECT_EQ(back.settings.version, 106);
    EXPECT_EQ(back.settings.next, 42);
    // open_in_new_window was set to 1 but comes back as 0, because it is not part of what is
    // stored.
    EXPECT_EQ(back.settings.open_in_new_window, 0);
    EXPECT_EQ(back.project.maxy, 9999);
    EXPECT_EQ(back.project.skip, 0);
}

// With the exclude list cleared and both vendor addresses empty, the output is exactly the fixed
// key list. Empty vendor addresses produce no line at all.
TEST(SettingsFormat, WrittenInItsFixedOrder) {
    GlobalSettings g;
    ProjectSettings p;
    g.exclude.clear();
    EXPECT_EQ(format_settings(g, p),
              "packcount=10\nsort=1\nlimit=0\ntimeout=4000\nport=8080\nsearch=1\nrecurse=1\n"
              "pic=1\nmovie=1\nmaxx=300\nmaxy=300\ndownload=0\noverwrite=1\nlastwarn=0\n"
              "verify=0\nskip=1\nversion=0\nupgrade=0\nupgradenew=0\nnews=0\nnext=1\n"
              "modrep=1\nexclude=\n");
    g.vendor_index_url = "http://127.0.0.1/i";
    // Once the index address is set, its line follows directly after "exclude=".
    EXPECT_NE(format_settings(g, p).find("exclude=\nvendoridxaddr=http://127.0.0.1/i\n"),
              std::string::npos);
}

// apply_settings_line finds keys by containment, so each case checks that a longer key or a key
// embedded in a value does not set the wrong field. The cases also check clamping (packcount to
// 1..20, maxx and maxy to 0..9999) and that a non-numeric value reads as 0.
TEST(SettingsLine, KeyMatchingByContainment) {
    struct Case {
        const char* line;
        bool (*check)(const GlobalSettings&, const ProjectSettings&);
        const char* what;
    };
    const Case cases[] = {
        {"upgradenew=7",
         [](const GlobalSettings& g, const ProjectSettings&) {
             // "upgradenew=" contains "upgrade", yet only upgradenew may change.
             return g.upgradenew == 7 && g.upgrade == 0;
         },
         "upgradenew leaves upgrade alone"},
        {"exclude=",
         [](const GlobalSettings& g, const ProjectSettings&) { return g.exclude.empty(); },
         "an empty exclude list replaces the built-in one"},
        {"browser=/opt/b=c/run",
         [](const GlobalSettings& g, const ProjectSettings&) {
             // Only the first '=' separates the key, so later '=' signs stay in the value.
             return g.browser == "/opt/b=c/run";
         },
         "the value starts after the first '='"},
        {"packcount=50",
         [](const GlobalSettings& g, const ProjectSettings&) { return g.packcount == 20; },
         "packcount above 20"},
        {"packcount=0",
         [](const GlobalSettings& g, const ProjectSettings&) { return g.packcount == 1; },
         "packcount below 1"},
        {"maxx=-5", [](const GlobalSettings&, const ProjectSettings& p) { return p.maxx == 0; },
         "negative width"},
        {"maxy=123456",
         [](const GlobalSettings&, const ProjectSettings& p) { return p.maxy == 9999; },
         "height above 9999"},
        {"timeout=abc",
         [](const GlobalSettings& g, const ProjectSettings&) { return g.timeout == 0; },
         "non-numeric value"},
        {"vendormsgaddr=http://127.0.0.1:81/m?port=9&version=3",
         [](const GlobalSettings& g, const ProjectSettings&) {
             // The address contains "port=" and "version=", yet port stays 8080 and version stays
             // 0.
             return g.vendor_message_url == "http://127.0.0.1:81/m?port=9&version=3" &&
                    g.port == 8080 && g.version == 0;
         },
         "keys inside a vendor address do not count"},
        {"vendoridxaddr=http://127.0.0.1/i?next=2",
         [](const GlobalSettings& g, const ProjectSettings&) {
             // The "next=2" inside the index address must leave next at its default of 1.
             return g.vendor_index_url == "http://127.0.0.1/i?next=2" && g.next == 1;
         },
         "index address"},
        {"port=81",
         [](const GlobalSettings& g, const ProjectSettings&) {
             // A plain port line sets the port without being taken for either vendor key.
             return g.port == 81 && g.vendor_message_url.empty() && g.vendor_index_url.empty();
         },
         "port is not taken for a vendor key"},
        {"no key here",
         [](const GlobalSettings& g, const ProjectSettings&) { return g.packcount == 10; },
         "unknown line"},
    };
    // Fresh default settings for each case mean that each check sees the effect of its own line
    // only.
    for (const Case& c : cases) {
        GlobalSettings g;
        ProjectSettings p;
        apply_settings_line(c.line, g, p);
        EXPECT_TRUE(c.check(g, p)) << c.what << ": " << c.line;
    }
}

// The two proxy lines show that the later one wins after its CR and trailing spaces are stripped.
// An explicit empty exclude replaces the built-in list.
TEST_F(SettingsFile, LastOccurrenceWinsAndLineEndsAreTrimmed) {
    write_file("shound.ini", "proxy=first\r\nproxy=127.0.0.1  \r\nexclude=\n");
    read_settings(app);
    EXPECT_EQ(app.settings.proxy, "127.0.0.1");
    EXPECT_EQ(app.settings.exclude, "");
}

TEST_F(SettingsFile, UnwritableFileIsReported) {
    // A directory named "shound.ini" cannot be opened for writing, so exactly one error should be
    // shown.
    ASSERT_EQ(::mkdir("shound.ini", 0755), 0);
    EXPECT_FALSE(write_settings(app));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].second, "Unable to open file 'shound.ini'");
}

}  // namespace
}  // namespace snaphound::testing
