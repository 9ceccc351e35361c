/*
 * Tests the command layer of the shell: start-up, the start button and counter label texts,
 * opening reports, find, clearing, resetting and deleting projects, save-as, the URL library's
 * commit rules, and exit or cancel during a run. Each test runs in its own temporary directory. A
 * local RecordingLauncher records every start and claims every program exists, and "testbrowser"
 * is configured, so each page opened shows up as one entry in launcher.starts. A helper loads the
 * default project and appends link records, so the counters and reports have data. Tests that
 * begin a run attach a FakePlatform that lives on the test's stack.
 */
#include "shell/commands.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "shell/app_state.h"
#include "store/project_file.h"
#include "support/fake_platform.h"
#include "support/files.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::read_file;
using testing::RecordingUi;
using testing::write_file;

// Remembers every program start; every program exists.
class RecordingLauncher : public ProgramLauncher {
public:
    // Each call is stored as a program and its argument list and always succeeds, so no test in
    // this file reaches a failed start.
    bool start_detached(const std::string& program,
                        const std::vector<std::string>& arguments) override {
        starts.emplace_back(program, arguments);
        return true;
    }
    // Answering true for any name means no program lookup can fail here.
    bool program_exists(const std::string&) const override { return true; }

    // Each entry pairs a program with its arguments; last_opened reads the final argument of the
    // last entry.
    std::vector<std::pair<std::string, std::vector<std::string>>> starts;
};

class CommandsTest : public testing::TempDirTest {
protected:
    // The base SetUp must run first so the temporary directory exists. The fixed browser name lets
    // tests compare launcher.starts[0].first directly.
    void SetUp() override {
        TempDirTest::SetUp();
        app.launcher = &launcher;
        app.settings.browser = "testbrowser";
    }

    // A project holding one page and one picture link.
    void make_project_with_links() {
        // Loading and then writing the header gives a project file that starts valid. Two records
        // in the fixed-width, <n>-tagged layout are appended to it. After the reload the tests
        // expect one link and one picture; the second record's address ends in .jpg.
        ASSERT_TRUE(load_current_project(app));
        write_project_header(app);
        std::string body = read_file(DEFAULT_PROJECT);
        body +=
            "Harbour                                           <1>http://h/<2>    4<3>    0<4>"
            "    0<5>    0<6>http://h/\n";
        body +=
            "Boat                                              <1>http://h/boat.jpg<2> 4104<3>"
            "    0<4>    0<5>    0<6>http://h/\n";
        write_file(DEFAULT_PROJECT, body);
        // The second load is what makes app.counters reflect the appended records.
        ASSERT_TRUE(load_current_project(app));
    }

    // The last target given to the browser, as a file name of the working directory.
    std::string last_opened() const {
        // The result is empty when nothing was started or the last start had no arguments.
        if (launcher.starts.empty() || launcher.starts.back().second.empty())
            return {};
        const std::string target = launcher.starts.back().second.back();
        // If the target holds no '/', rfind returns npos and npos + 1 wraps to 0, so the whole
        // target comes back.
        return target.substr(target.rfind('/') + 1);
    }

    RecordingUi ui;
    RecordingLauncher launcher;
    AppState app{ui};
};

TEST_F(CommandsTest, StartUpReadsSettingsAndInstallsMissingDataFiles) {
    // Three data files sit in a data directory, while an own chelp.htm and a settings file sit in
    // the working directory. Start-up must apply the stored settings, copy only the data files
    // that are absent, load the single engine line, and title the window after the stored project.
    const std::string data = dir() + "/data";
    ASSERT_EQ(::mkdir(data.c_str(), 0777), 0);
    write_file(data + "/engines.dat", "REQ=http://search.test/?q=$QUERY\n");
    write_file(data + "/manual.htm", "<html>manual</html>");
    write_file(data + "/chelp.htm", "<html>help</html>");
    write_file("chelp.htm", "mine");
    write_file("shound.ini", "packcount=3\nproject=boats.hnt\nexclude=\n");

    // This preset value shows that the stored empty exclude list replaces it rather than being
    // skipped.
    app.settings.exclude = "changed";
    start_up(app, data);

    EXPECT_EQ(app.settings.packcount, 3);
    EXPECT_EQ(app.settings.exclude, "");  // the stored list replaces the built-in one
    EXPECT_EQ(app.project_path, "boats.hnt");
    EXPECT_EQ(read_file("engines.dat"), "REQ=http://search.test/?q=$QUERY\n");
    EXPECT_EQ(read_file("manual.htm"), "<html>manual</html>");
    EXPECT_EQ(read_file("chelp.htm"), "mine");  // an existing file is kept
    EXPECT_EQ(app.engines.count, 1);
    EXPECT_EQ(main_window_title(app), "Snaphound - [boats.hnt]");
    // A second install finds every file present and reports 0.
    EXPECT_EQ(install_missing_data_files(data), 0);
}

TEST_F(CommandsTest, StartUpWithoutSettingsUsesTheDefaultProject) {
    // With neither a data directory nor a settings file, start-up falls back to default.hnt, the
    // built-in exclude list and ten connections.
    start_up(app, dir() + "/nowhere");
    EXPECT_EQ(app.project_path, "default.hnt");
    EXPECT_EQ(app.settings.exclude, DEFAULT_EXCLUDE_LIST);
    EXPECT_EQ(app.settings.packcount, 10);
}

TEST_F(CommandsTest, StartButtonAndVerifiedLabelFollowTheState) {
    // The button reads Start with no links, Restart once links exist, and Status while running,
    // which outranks the link count. The label switches to Downloaded when either the hunt mode is
    // Download or the project's download flag is set.
    EXPECT_EQ(start_button_text(app), "Start");
    app.counters.links = 2;
    EXPECT_EQ(start_button_text(app), "Restart");
    app.running = true;
    EXPECT_EQ(start_button_text(app), "Status");

    EXPECT_EQ(verified_counter_label(app), "Verified:");
    app.hunt_mode = HuntMode::Download;
    EXPECT_EQ(verified_counter_label(app), "Downloaded:");
    app.hunt_mode = HuntMode::Hunt;
    app.project.download = 1;
    EXPECT_EQ(verified_counter_label(app), "Downloaded:");
}

TEST_F(CommandsTest, AddressWithoutSchemeIsSearchedWithHttp) {
    app.url_field = "  example.com/boats ";
    app.query_field = "sail AND boat";
    take_start_fields(app);
    EXPECT_EQ(app.project.url, "http://example.com/boats");
    EXPECT_EQ(app.project.keywords, "sail,+boat");
    ASSERT_NE(app.keyword_list.first(), nullptr);
    EXPECT_EQ(*app.keyword_list.first(), "sail");
}

TEST_F(CommandsTest, ReportCountersOpenOnlyWhatExists) {
    struct Case {
        ReportLink link;
        const char* file;
    };
    // report_file maps each link to its file; visited links share links.htm with links. On a fresh
    // project every open fails, nothing starts, no report is built, and modrep reads 1 afterwards.
    const Case cases[] = {
        {ReportLink::Pictures, "pic.htm"},       {ReportLink::Verified, "verified.htm"},
        {ReportLink::Movies, "movie.htm"},       {ReportLink::Links, "links.htm"},
        {ReportLink::Pending, "pending.htm"},    {ReportLink::BadLinks, "bad.htm"},
        {ReportLink::VisitedLinks, "links.htm"}, {ReportLink::StatusLinks, "shound.htm"},
    };
    ASSERT_TRUE(load_current_project(app));
    for (const Case& c : cases) {
        EXPECT_STREQ(report_file(c.link), c.file);
        EXPECT_FALSE(open_report_link(app, c.link)) << c.file;
    }
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_FALSE(file_exists("pic.htm"));  // nothing was rebuilt either
    EXPECT_EQ(app.settings.modrep, 1);
}

TEST_F(CommandsTest, StaleReportsAreRebuiltBeforeOpening) {
    make_project_with_links();
    ASSERT_EQ(app.counters.pictures, 1);
    // With modrep set, opening the pictures report first rebuilds the reports, writing pic.htm and
    // shound.htm. It then clears modrep and starts the configured browser on pic.htm.
    app.settings.modrep = 1;

    EXPECT_TRUE(open_report_link(app, ReportLink::Pictures));
    EXPECT_EQ(app.settings.modrep, 0);
    EXPECT_TRUE(file_exists("pic.htm"));
    EXPECT_TRUE(file_exists("shound.htm"));
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0].first, "testbrowser");
    EXPECT_EQ(last_opened(), "pic.htm");

    // Up to date: opened as it is.
    ::unlink("pic.htm");
    // modrep is now 0, so the open returns true without recreating the deleted file.
    EXPECT_TRUE(open_report_link(app, ReportLink::Pictures));
    EXPECT_FALSE(file_exists("pic.htm"));
}

TEST_F(CommandsTest, FindWithoutMatchShowsTheMessageAndNoBrowser) {
    make_project_with_links();
    // A find with no match shows one message and starts nothing, but still remembers the text.
    EXPECT_FALSE(find_command(app, "submarine"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              std::make_pair(std::string("Find"), std::string("No keyword matches found")));
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_EQ(app.settings.lastfind, "submarine");

    // Upper-case BOAT still finds a match and opens find.htm. The remembered text, 205 characters
    // long, is cut to 127.
    EXPECT_TRUE(find_command(app, "BOAT," + std::string(200, 'z')));
    EXPECT_EQ(app.settings.lastfind.size(), 127u);
    EXPECT_EQ(last_opened(), "find.htm");
}

TEST_F(CommandsTest, AnsweringNoToClearResetOrDeleteChangesNothing) {
    make_project_with_links();
    const std::string before = read_file(DEFAULT_PROJECT);
    // When the user answers no, all three commands return false and leave both the project file
    // and the counters as they were. Each asks exactly once: clear and reset under "Confirm",
    // delete under "Confirmation".
    ui.confirm_answer = false;
    EXPECT_FALSE(clear_command(app));
    EXPECT_FALSE(reset_command(app));
    EXPECT_FALSE(delete_command(app));
    EXPECT_EQ(read_file(DEFAULT_PROJECT), before);
    EXPECT_EQ(app.counters.links, 1);
    ASSERT_EQ(ui.confirmations.size(), 3u);
    EXPECT_EQ(ui.confirmations[0],
              std::make_pair(std::string("Confirm"), std::string(CLEAR_PROJECT_QUESTION)));
    EXPECT_EQ(ui.confirmations[1],
              std::make_pair(std::string("Confirm"), std::string(RESET_PROJECT_QUESTION)));
    EXPECT_EQ(ui.confirmations[2],
              std::make_pair(std::string("Confirmation"), std::string(DELETE_PROJECT_QUESTION)));
}

TEST_F(CommandsTest, ClearAndDeleteOnYes) {
    make_project_with_links();
    ui.confirm_answer = true;
    app.url_field = "http://kept.test/";
    // Clearing truncates the project to its header size. The header still records the URL field,
    // and with no links the button reads Start again.
    EXPECT_TRUE(clear_command(app));
    EXPECT_EQ(file_size(DEFAULT_PROJECT), static_cast<std::int64_t>(PROJECT_HEADER_SIZE));
    EXPECT_NE(read_file(DEFAULT_PROJECT).find("URL=http://kept.test/"), std::string::npos);
    EXPECT_EQ(start_button_text(app), "Start");

    // Opening a new name creates the file. Deleting it removes the file, switches back to the
    // default project and empties the URL field.
    ASSERT_TRUE(open_project_command(app, "other.hnt"));
    EXPECT_TRUE(file_exists("other.hnt"));
    EXPECT_TRUE(delete_command(app));
    EXPECT_FALSE(file_exists("other.hnt"));
    EXPECT_EQ(app.project_path, DEFAULT_PROJECT);
    EXPECT_EQ(app.url_field, "");
}

TEST_F(CommandsTest, ProjectCommandsWithoutAPathChangeNothing) {
    ASSERT_TRUE(load_current_project(app));
    // An empty path is refused by open and by save-as, and the current project is kept.
    EXPECT_FALSE(open_project_command(app, ""));
    EXPECT_FALSE(save_as_command(app, ""));
    EXPECT_EQ(app.project_path, DEFAULT_PROJECT);

    // A bare name gets ".src" appended, and the window title follows the new path.
    EXPECT_TRUE(save_as_command(app, "copy"));
    EXPECT_EQ(app.project_path, "copy.src");
    EXPECT_EQ(main_window_title(app), "Snaphound - [copy.src]");
}

TEST_F(CommandsTest, LibraryDialogWritesBackOnlyOnOk) {
    const std::string line =
        "Page                                              <1>http://p/<2>    0<3>   64<4>    0<5> "
        "   "
        "0<6><7>1<8>0<9>0<10>2<11>01/01/25 00:00:00<12>10<13>";
    write_file("default.lib", line + "\n" + line + "\n");
    // Closing the library after an edit writes nothing, so the file keeps both lines.
    open_library(app);
    ASSERT_EQ(app.library_lines.size(), 2u);
    app.library_lines.pop_back();
    close_library(app);
    EXPECT_EQ(read_file("default.lib"), line + "\n" + line + "\n");

    open_library(app);
    app.library_lines.pop_back();
    // While a run is active, library changes are refused and store_library writes nothing; once
    // the run stops, the shortened list is written.
    app.running = true;
    EXPECT_FALSE(library_changes_allowed(app));
    EXPECT_FALSE(store_library(app));
    app.running = false;
    EXPECT_TRUE(store_library(app));
    EXPECT_EQ(read_file("default.lib"), line + "\n");

    open_library(app);
    ui.confirm_answer = true;
    // A confirmed clear empties the list, and storing an empty list deletes the file.
    EXPECT_TRUE(clear_library_command(app));
    EXPECT_EQ(ui.confirmations.back().second, CLEAR_LIBRARY_QUESTION);
    EXPECT_TRUE(store_library(app));
    EXPECT_FALSE(file_exists("default.lib"));
}

TEST_F(CommandsTest, ExitDuringAHuntStopsItAndSavesHeaderAndSettings) {
    testing::FakePlatform platform;
    // begin_run uses the platform, so a fake one is attached first. Exit during the hunt stops it,
    // returns the window to Idle, writes the header with the URL taken from the start fields, and
    // saves the settings.
    app.platform = &platform;
    ASSERT_TRUE(load_current_project(app));
    app.url_field = "boats.test";
    app.query_field = "sail";
    take_start_fields(app);
    ASSERT_TRUE(begin_run(app));
    EXPECT_FALSE(picture_run_allowed(app));
    EXPECT_EQ(ui.window_state, MainWindowState::Hunting);

    exit_command(app);
    EXPECT_FALSE(app.running);
    EXPECT_EQ(ui.window_state, MainWindowState::Idle);
    EXPECT_NE(read_file(DEFAULT_PROJECT).find("URL=http://boats.test"), std::string::npos);
    EXPECT_NE(read_file("shound.ini").find("packcount=10\n"), std::string::npos);
    // platform is a local that dies before the fixture, so the pointer is dropped to leave nothing
    // dangling at teardown.
    app.platform = nullptr;
}

TEST_F(CommandsTest, CancelLeavesTheLinksAndRestart) {
    testing::FakePlatform platform;
    app.platform = &platform;
    make_project_with_links();
    ASSERT_TRUE(begin_run(app));
    // Cancel stops the run and marks slot 0 " Hunt Cancelled". It keeps the stored links, so the
    // button reads Restart and a reload still counts one link.
    cancel_command(app);
    EXPECT_FALSE(app.running);
    EXPECT_EQ(app.slots[0].statusText, " Hunt Cancelled");
    EXPECT_EQ(start_button_text(app), "Restart");
    ASSERT_TRUE(load_current_project(app));
    EXPECT_EQ(app.counters.links, 1);
    app.platform = nullptr;
}

}  // namespace
}  // namespace snaphound
