// The options of hunt, verify and download, and how they reach the settings.

#include "cli/hunt_options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "shell/app_state.h"
#include "support/files.h"
#include "support/test_support.h"

namespace snaphound::testing {
namespace {

// Returns the parsed options and drops the error text; the test that checks error messages calls
// parse_hunt_options directly.
std::optional<HuntOptions> parse(CliRun run, const std::vector<std::string>& args) {
    std::string error;
    return parse_hunt_options(run, args, error);
}

TEST(HuntOptionsParse, NumbersAreHeldToTheirRanges) {
    struct Case {
        std::vector<std::string> args;
        int width, height, hounds, timeout, port;
    };
    // Values out of range are clamped rather than rejected. In the first case, min-width 12000
    // becomes 9999, min-height -5 becomes 0, hounds 25 becomes 20, timeout 0 becomes 1 and port
    // 70000 becomes 65535. A leading plus is accepted ("+301" gives 301). A width too large for an
    // int, 99999999999999, still clamps to 9999 and does not fail.
    const std::vector<Case> cases = {
        {{"--min-width", "12000", "--min-height", "-5", "--hounds", "25", "--timeout", "0",
          "--port", "70000"},
         9999,
         0,
         20,
         1,
         65535},
        {{"--min-width", "+301", "--min-height", "9999", "--hounds", "0", "--timeout", "200",
          "--port", "0"},
         301,
         9999,
         1,
         200,
         1},
        {{"--min-width", "99999999999999", "--min-height", "300", "--hounds", "-3", "--timeout",
          "4000", "--port", "8080"},
         9999,
         300,
         1,
         4000,
         8080},
    };
    for (const Case& c : cases) {
        const std::optional<HuntOptions> o = parse(CliRun::Hunt, c.args);
        // args[1] is the min-width text, so a failure names the case that failed.
        ASSERT_TRUE(o) << c.args[1];
        EXPECT_EQ(o->min_width, c.width);
        EXPECT_EQ(o->min_height, c.height);
        EXPECT_EQ(o->hounds, c.hounds);
        EXPECT_EQ(o->timeout, c.timeout);
        EXPECT_EQ(o->port, c.port);
    }
}

TEST(HuntOptionsParse, EachRunTakesOnlyItsOwnOptions) {
    struct Case {
        CliRun run;
        std::vector<std::string> args;
        bool accepted;
    };
    // Verify takes only the size limits in these cases, and Download also takes --dir and
    // --existing. The mistakes cover a flag with no value, a non-number, a number with a unit, an
    // empty value, an unknown --existing choice, an unknown flag and a bare word.
    const std::vector<Case> cases = {
        {CliRun::Hunt,
         {"--url", "x", "--query", "boats", "--download", "--no-pics", "--open"},
         true},
        {CliRun::Verify, {"--min-width", "10", "--min-height", "20"}, true},
        {CliRun::Verify, {"--dir", "pics"}, false},
        {CliRun::Verify, {"--hounds", "3"}, false},
        {CliRun::Download, {"--dir", "pics", "--existing", "rename", "--min-width", "1"}, true},
        {CliRun::Download, {"--url", "http://a.example/"}, false},
        {CliRun::Download, {"--no-pics"}, false},
        // Mistakes.
        {CliRun::Hunt, {"--hounds"}, false},
        {CliRun::Hunt, {"--hounds", "ten"}, false},
        {CliRun::Hunt, {"--min-width", "300px"}, false},
        {CliRun::Hunt, {"--min-width", ""}, false},
        {CliRun::Hunt, {"--existing", "keep"}, false},
        {CliRun::Hunt, {"--bogus"}, false},
        {CliRun::Hunt, {"boats"}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool accepted = parse_hunt_options(c.run, c.args, error).has_value();
        EXPECT_EQ(accepted, c.accepted) << c.args[0];
        // The error text is filled exactly when parsing fails. A rejection with an empty message
        // fails this check, and so does a success that leaves text behind.
        EXPECT_EQ(error.empty(), c.accepted) << c.args[0] << ": " << error;
    }
}

TEST(HuntOptionsParse, TheLastOfTwoChoicesWins) {
    // Each pair sets the same setting twice: --verify then --download, --pics then --no-pics, skip
    // then overwrite. Only the later one of each pair must survive.
    const std::optional<HuntOptions> o =
        parse(CliRun::Hunt, {"--verify", "--download", "--pics", "--no-pics", "--existing", "skip",
                             "--existing", "overwrite"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->verify, VerifyOption::Download);
    EXPECT_EQ(o->pics, false);
    EXPECT_EQ(o->existing, ExistingFilesOption::Overwrite);
    // limit stays empty when --limit is not given.
    EXPECT_FALSE(o->limit.has_value());
}

class DialogOptions : public TempDirTest {
protected:
    // ui is declared before app, and members are built in that order, so ui exists when app is
    // built with it.
    RecordingUi ui;
    AppState app{ui};
};

TEST_F(DialogOptions, SearchParametersStoreEveryOptionAsGoDoes) {
    const std::optional<HuntOptions> o =
        parse(CliRun::Hunt, {"--no-uselib", "--no-updatelib", "--no-search", "--no-recurse",
                             "--download", "--existing", "rename", "--dir", "pics", "--min-width",
                             "640", "--min-height", "480", "--no-pics", "--no-movies", "--limit"});
    ASSERT_TRUE(o);
    // verify starts at 1 so the checks below can show that choosing download clears it.
    app.project.verify = 1;
    app.project.keywords = "boats";
    app.keyword_list.words[0] = "boats";
    app.keyword_list.count = 1;
    ASSERT_TRUE(apply_search_parameters(*o, app));
    const ProjectSettings& p = app.project;
    EXPECT_EQ(app.hunt_mode, HuntMode::Hunt);
    EXPECT_EQ(p.uselib, 0);
    EXPECT_EQ(p.updatelib, 0);
    EXPECT_EQ(p.search, 0);
    EXPECT_EQ(p.recurse, 0);
    // Verify and download are one radio group: never both.
    EXPECT_EQ(p.verify, 0);
    EXPECT_EQ(p.download, 1);
    EXPECT_EQ(p.skip, 0);
    EXPECT_EQ(p.overwrite, 0);
    // The directory is stored with a trailing slash added: "pics" becomes "pics/".
    EXPECT_EQ(p.directory, "pics/");
    // --min-width lands in maxx and --min-height in maxy.
    EXPECT_EQ(p.maxx, 640);
    EXPECT_EQ(p.maxy, 480);
    EXPECT_EQ(p.pic, 0);
    EXPECT_EQ(p.movie, 0);
    // --limit with no value stores 1.
    EXPECT_EQ(p.limit, 1);
    // The directory test made the missing directory and left no test file.
    EXPECT_TRUE(file_exists("pics"));
    EXPECT_FALSE(file_exists("pics/img.tmp"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DialogOptions, AnEmptyQueryTurnsSearchEnginesOff) {
    // No keywords are set here, so the query is empty.
    const std::optional<HuntOptions> o = parse(CliRun::Hunt, {"--search"});
    ASSERT_TRUE(o);
    app.project.search = 1;
    ASSERT_TRUE(apply_search_parameters(*o, app));
    // The empty query turns search off even though --search asked for it.
    EXPECT_EQ(app.project.search, 0);
}

TEST_F(DialogOptions, ADirectoryThatCannotBeMadeKeepsTheLaterOptions) {
    const std::optional<HuntOptions> o =
        parse(CliRun::Hunt, {"--no-recurse", "--download", "--dir", "no/such/parent", "--min-width",
                             "640", "--no-movies"});
    ASSERT_TRUE(o);
    // Applying stops at the failed directory and returns false.
    EXPECT_FALSE(apply_search_parameters(*o, app));
    // Stored before the test ...
    EXPECT_EQ(app.project.recurse, 0);
    EXPECT_EQ(app.project.download, 1);
    EXPECT_EQ(app.project.directory, "no/such/parent/");
    // ... and not after it.
    EXPECT_EQ(app.project.maxx, 300);
    EXPECT_EQ(app.project.movie, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], std::make_pair(std::string("Error"),
                                             std::string("Unable to Create Download Directory")));
    // The missing parent path is not created on the way.
    EXPECT_FALSE(file_exists("no"));
}

TEST_F(DialogOptions, VerifyAndDownloadRunsSetTheirMode) {
    std::optional<HuntOptions> o = parse(CliRun::Verify, {"--min-width", "100"});
    ASSERT_TRUE(o);
    apply_verify_images(*o, app);
    EXPECT_EQ(app.hunt_mode, HuntMode::Verify);
    // Only the given limit changes; maxy keeps 300.
    EXPECT_EQ(app.project.maxx, 100);
    EXPECT_EQ(app.project.maxy, 300);

    o = parse(CliRun::Download, {"--existing", "overwrite", "--min-height", "50"});
    ASSERT_TRUE(o);
    app.project.directory = "saved";
    // directory is set to "saved" without a slash, so the check below shows the slash being added
    // and the directory being created.
    ASSERT_TRUE(apply_download(*o, app));
    EXPECT_EQ(app.hunt_mode, HuntMode::Download);
    EXPECT_EQ(app.project.directory, "saved/");
    EXPECT_EQ(app.project.skip, 0);
    // Choosing overwrite also clears skip.
    EXPECT_EQ(app.project.overwrite, 1);
    EXPECT_EQ(app.project.maxy, 50);
    EXPECT_TRUE(file_exists("saved"));
}

TEST_F(DialogOptions, PreferencesSetTheHoundsAndConnection) {
    const std::optional<HuntOptions> o =
        parse(CliRun::Hunt,
              {"--hounds", "4", "--timeout", "250", "--proxy", "127.0.0.1", "--port", "3128"});
    ASSERT_TRUE(o);
    // Every slot gets a link first, so the slots that are retired can be told apart from those
    // that are kept.
    for (HoundSlot& slot : app.slots) slot.link = std::make_unique<LinkRecord>();
    apply_preferences(*o, app);
    EXPECT_EQ(app.settings.packcount, 4);
    EXPECT_EQ(app.settings.timeout, 250);
    EXPECT_EQ(app.settings.proxy, "127.0.0.1");
    EXPECT_EQ(app.settings.port, 3128);
    // Hounds 5 to 20 are retired.
    EXPECT_TRUE(app.slots[3].link);
    EXPECT_FALSE(app.slots[4].link);
    EXPECT_FALSE(app.slots[19].link);
}

}  // namespace
}  // namespace snaphound::testing
