/*
 * Exercises the vendor service against an AppState bound to a recording UI. process_vendor_reply
 * reads the command lines of a message-service reply, and is_vendor_reply_address checks
 * addresses. load_snippets fills app.snippets from SNIPPET_FILE, and save_upgrade_file writes a
 * response body under the last name in a URL. handle_response takes over a saved index, and
 * run_upgrade starts the upgrade program through app.launcher. Text shown to the user arrives in
 * ui.messages as title and text pairs, and VendorUi counts exit requests. RecordingLauncher
 * records starts, except where PosixLauncher runs a script for real.
 */
#include "shell/vendor_service.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/response_handling.h"
#include "links/link_record.h"
#include "platform/posix_launcher.h"
#include "shell/app_state.h"
#include "shell/launcher_fakes.h"
#include "support/fake_platform.h"
#include "support/files.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::read_file;
using testing::RecordingLauncher;
using testing::RecordingUi;
using testing::TempDirTest;
using testing::write_file;

using Messages = std::vector<std::pair<std::string, std::string>>;

// The titles the UI receives: NEWS for #NEWS lines and MESSAGE for the other commands that show
// text. REPLY_HEADER gives a reply its status line and header before the command lines.
constexpr const char* NEWS = "Newsflash from Hound HQ";
constexpr const char* MESSAGE = "Message from Hound HQ";
constexpr const char* REPLY_HEADER = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// Counting request_exit calls instead of acting on them lets #BYE be observed without ending the
// test process.
class VendorUi : public RecordingUi {
public:
    void request_exit() override { ++exit_requests; }
    int exit_requests = 0;
};

class VendorTest : public TempDirTest {
protected:
    VendorUi ui;
    // AppState is built from ui, and members are initialised in declaration order, so ui must stay
    // declared above app.
    AppState app{ui};
};

// ---- The message service's reply ----

TEST_F(VendorTest, ReplyCommands) {
    // One table row holds the reply line, the settings to set before it and the messages expected,
    // in order. It also holds an optional check of the state afterwards, where nullptr skips the
    // check, and a label for failures.
    struct Case {
        const char* line;
        std::function<void(GlobalSettings&)> before;
        Messages shown;
        std::function<bool(const AppState&)> after;
        const char* why;
    };
    const auto nothing = [](GlobalSettings&) {};
    const auto news_5 = [](GlobalSettings& g) { g.news = 5; };
    const auto upgrade_3 = [](GlobalSettings& g) {
        g.upgrade = 3;
        g.upgradenew = 3;
    };
    // The version rows show the program's own version as 104. MESSAGEV=103 is shown because 104 is
    // newer, while 104 is not. MESSAGEVEQ needs exactly 104. VER1=105 shows a warning and stores
    // 105 in lastwarn, VER1=104 stores 104 silently, and #VERSION=1057 is stored as 105.
    const std::vector<Case> cases = {
        {"#NEWS=6,Boats today;",
         news_5,
         {{NEWS, "Boats today"}},
         [](const AppState& a) { return a.settings.news == 6; },
         "new news is shown and noted"},
        {"#NEWS=5,Old boats;",
         news_5,
         {},
         [](const AppState& a) { return a.settings.news == 5; },
         "news already seen"},
        {"#NEWS=9 no comma",
         news_5,
         {},
         [](const AppState& a) { return a.settings.news == 5; },
         "malformed news is dropped"},
        {"#MESSAGE=Hello there;rest", nothing, {{MESSAGE, "Hello there"}}, nullptr, "message"},
        {"#MESSAGE=to the line end",
         nothing,
         {{MESSAGE, "to the line end"}},
         nullptr,
         "text without ';'"},
        {"#MESSAGEV=103,Old clients;",
         nothing,
         {{MESSAGE, "Old clients"}},
         nullptr,
         "older versions get it"},
        {"#MESSAGEV=104,Old clients;", nothing, {}, nullptr, "this version is not older"},
        {"#MESSAGEVEQ=104,Exactly you;",
         nothing,
         {{MESSAGE, "Exactly you"}},
         nullptr,
         "this version"},
        {"#MESSAGEVEQ=103,Not you;", nothing, {}, nullptr, "another version"},
        {"#VER1=104;Get 1.04;",
         nothing,
         {},
         [](const AppState& a) { return a.settings.lastwarn == 104; },
         "no newer version"},
        {"#VER1=105;Get 1.05;",
         nothing,
         {{MESSAGE, "Get 1.05"}},
         [](const AppState& a) { return a.settings.lastwarn == 105; },
         "newer version"},
        {"#VERSION=1057",
         nothing,
         {},
         [](const AppState& a) { return a.settings.version == 105; },
         "three digits"},
        {"#UPGRADE=3",
         upgrade_3,
         {},
         [](const AppState& a) {
             // Equal numbers mean this index was already fetched, so no service fetch is
             // scheduled.
             return a.settings.upgradenew == 3 && !a.scheduler.service_fetch_pending;
         },
         "upgrade already fetched"},
        {"#UPGRADE=4",
         upgrade_3,
         {},
         [](const AppState& a) {
             // A higher number goes into upgradenew only and a fetch is marked pending. upgrade
             // stays at 3 until the index has been saved, as SavedIndexReloadsTheSnippets checks.
             return a.settings.upgrade == 3 && a.settings.upgradenew == 4 &&
                    a.scheduler.service_fetch_pending;
         },
         "a new upgrade index is fetched next"},
        {"#message=lower case;", nothing, {}, nullptr, "keys are exact"},
        {"#NEWSLETTER=1,x;", nothing, {}, nullptr, "unknown command"},
    };
    // Each row gets its own UI and AppState, so messages and settings from one row cannot leak
    // into the next; the fixture's app is not used here.
    for (const Case& c : cases) {
        VendorUi case_ui;
        AppState fresh(case_ui);
        c.before(fresh.settings);
        // With REPLY_HEADER in front, c.line is the first line after the header.
        process_vendor_reply(fresh, std::string(REPLY_HEADER) + c.line + "\n");
        EXPECT_EQ(case_ui.messages, c.shown) << c.why;
        if (c.after) {
            EXPECT_TRUE(c.after(fresh)) << c.why;
        }
        // The reply counts as processed whatever its line held, including unknown, malformed or
        // lower-case commands.
        EXPECT_TRUE(fresh.vendor_reply_processed) << c.why;
        EXPECT_EQ(case_ui.exit_requests, 0) << c.why;
    }
}

TEST_F(VendorTest, ReplyLinesAndTheirOrder) {
    // There is no header here. The first line starts with a blank and yields nothing, while later
    // lines with leading spaces or a tab are read. CRLF endings are accepted, a '#' after other
    // text is not a command, an empty line is skipped, and a last line without LF still counts.
    process_vendor_reply(app,
                         " #MESSAGE=first line keeps its blank;\n"
                         "   \t#MESSAGE=one;\r\n"
                         "#NEWS=1,two\r\n"
                         "x#MESSAGE=not a command;\n"
                         "\n"
                         "#MESSAGE=three;\n"
                         "#MESSAGE=last line without LF;");
    const Messages expected = {{MESSAGE, "one"}, {NEWS, "two"}, {MESSAGE, "three"}};
    EXPECT_EQ(ui.messages, expected);
    EXPECT_TRUE(app.vendor_reply_processed);
}

TEST_F(VendorTest, ByeEndsTheProgramAndTheReading) {
    process_vendor_reply(
        app, std::string(REPLY_HEADER) + "#MESSAGE=before;\n#BYE\n#MESSAGE=after;\n#UPGRADE=9\n");
    EXPECT_EQ(ui.messages, (Messages{{MESSAGE, "before"}}));
    EXPECT_EQ(ui.exit_requests, 1);
    EXPECT_FALSE(app.scheduler.service_fetch_pending);
    EXPECT_TRUE(app.vendor_reply_processed);
}

// Without vendor_message_url no address matches. With it set, only an address on the same host and
// port whose path is under cgi-bin qualifies, and a query string is allowed.
TEST_F(VendorTest, ReplyAddressIsOnTheVendorsDomainWithCgi) {
    EXPECT_FALSE(is_vendor_reply_address(app, "http://127.0.0.1:9/cgi-bin/news"))
        << "no message service configured";
    app.settings.vendor_message_url = "http://127.0.0.1:9/cgi-bin/news";
    const std::vector<std::pair<const char*, bool>> cases = {
        {"http://127.0.0.1:9/cgi-bin/news?v=104", true},
        {"http://127.0.0.1:9/news", false},
        {"http://boats.example.com/cgi-bin/news", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(is_vendor_reply_address(app, url), expected) << url;
}

// ---- Report snippets ----

TEST_F(VendorTest, SnippetBlocks) {
    // Entries 1 and 2 are preset so the test can show which blocks leave existing text alone.
    app.snippets[1] = "kept 1";
    app.snippets[2] = "kept 2";
    // A block opens with %%* and a two-digit entry number, and the opening line may end in blanks
    // and CR. Lines inside keep their CRLF and leading blanks, and the line holding '|', here
    // "end|", closes the block without adding its text. A different marker, entry 07, or a
    // non-numeric number is ignored. An empty block gives "", and a block still open at the end of
    // the file is dropped.
    write_file(SNIPPET_FILE,
               "outside any block\n"
               "%%*03   \r\n"
               "line one\r\n"
               "  line two with $COUNT\n"
               "end|\n"
               "%%-01\nignored: wrong marker\n|\n"
               "%%*07\nignored: no such entry\n|\n"
               "%%*x1\nignored: not a number\n|\n"
               "%%$00\nzero\n|\n"
               "%%*00\nzero again\n|\n"
               "%%*04\n|\n"
               "%%*02\nnever closed\n");
    // The file exists, so the result is true even though several blocks in it are ignored.
    ASSERT_TRUE(load_snippets(app));
    EXPECT_EQ(app.snippets[3], "line one\r\n  line two with $COUNT\n");
    EXPECT_EQ(app.snippets[0], "zero again\n") << "a later block replaces an earlier one";
    EXPECT_EQ(app.snippets[1], "kept 1");
    EXPECT_EQ(app.snippets[2], "kept 2") << "an unclosed block is dropped";
    EXPECT_EQ(app.snippets[4], "");
}

TEST_F(VendorTest, NoSnippetFile) {
    app.snippets[0] = "kept";
    // With no SNIPPET_FILE in the directory the result is false and the current snippets stay as
    // they were.
    EXPECT_FALSE(load_snippets(app));
    EXPECT_EQ(app.snippets[0], "kept");
}

// ---- Saving the upgrade index ----

TEST_F(VendorTest, UpgradeFileHoldsTheBodyOnly) {
    // An existing shound.idx of 500 bytes must be truncated, or its trailing 'o's would remain
    // after the shorter new body.
    write_file("shound.idx", std::string(500, 'o'));
    write_file("outside.txt", "untouched");
    ::symlink("outside.txt", "other.idx");

    // The file name is the last path segment with its trailing blank and CR LF removed. Only the
    // text after the first CRLF CRLF is written, so blank lines inside the body are kept.
    EXPECT_TRUE(save_upgrade_file(app, "http://127.0.0.1:9/up/shound.idx \r\n",
                                  "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nbody\r\n\r\nmore"));
    EXPECT_EQ(read_file("shound.idx"), "body\r\n\r\nmore");

    // other.idx is a symbolic link to outside.txt; saving must replace the link rather than write
    // through it.
    EXPECT_TRUE(save_upgrade_file(app, "http://127.0.0.1:9/other.idx", "H\r\n\r\nnew"));
    EXPECT_EQ(read_file("other.idx"), "new");
    EXPECT_EQ(read_file("outside.txt"), "untouched") << "a link in its place is replaced";
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(VendorTest, UpgradeFileRefusesNamesAndResponsesItCannotUse) {
    // Each row must fail without creating a file. The URL has no '/', an empty last segment, the
    // name ".." or ".", or only blanks after the slash; the last response has no blank line ending
    // its header.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"shound.idx", "H\r\n\r\nbody"},             // no '/'
        {"http://127.0.0.1:9/", "H\r\n\r\nbody"},    // no name
        {"http://127.0.0.1:9/..", "H\r\n\r\nbody"},  // the parent directory
        {"http://127.0.0.1:9/.", "H\r\n\r\nbody"},   // the working directory
        {"http://127.0.0.1:9/ \r\n", "H\r\n\r\nbody"},
        {"http://127.0.0.1:9/shound.idx", "HTTP/1.0 200 OK\r\nbody"},  // no header end
    };
    for (const auto& [url, response] : cases)
        EXPECT_FALSE(save_upgrade_file(app, url, response)) << url;
    EXPECT_FALSE(file_exists("shound.idx"));
    EXPECT_TRUE(ui.messages.empty()) << "these fail without a message";
}

TEST_F(VendorTest, UpgradeFileThatCannotBeWritten) {
    // A directory holding a file stands where the index would be written; unlike the refusals
    // above, this failure shows an error message.
    ASSERT_EQ(::mkdir("shound.idx", 0755), 0);
    write_file("shound.idx/keep", "x");
    EXPECT_FALSE(save_upgrade_file(app, "http://127.0.0.1:9/shound.idx", "H\r\n\r\nbody"));
    EXPECT_EQ(ui.messages, (Messages{{"Error", "Unable to write upgrade file"}}));
}

// A saved index is taken over at once: the upgrade number and the snippets.
TEST_F(VendorTest, SavedIndexReloadsTheSnippets) {
    // FakePlatform serves as app.platform for the call to handle_response.
    testing::FakePlatform platform;
    app.platform = &platform;
    app.settings.upgrade = 3;
    app.settings.upgradenew = 4;
    // Sets up slot 0 as it is after an upgrade-index download. It holds a service-and-index link,
    // the response in the buffer with 64 zero bytes beyond received, and the Receiving state.
    // handle_response then acts on the slot.
    const auto handle_index_reply = [&](const std::string& response) {
        HoundSlot& hound = app.slots[0];
        auto link = std::make_unique<LinkRecord>();
        link->title = "Upgrade Server";
        link->url = "http://127.0.0.1:9/shound.idx";
        link->kind = KIND_SERVICE | KIND_INDEX;
        hound.link = std::move(link);
        hound.buffer.assign(response.begin(), response.end());
        hound.buffer.resize(response.size() + 64, '\0');
        hound.received = response.size();
        hound.state = HoundState::Receiving;
        handle_response(app, 0);
    };

    // 4000 bytes without a blank line fail the header check in save_upgrade_file, so upgrade stays
    // 3 and no snippet is loaded.
    handle_index_reply(std::string(4000, 'x'));  // long enough to pass as an answer; no header
    EXPECT_EQ(app.settings.upgrade, 3) << "a failed save announces the index again later";
    EXPECT_EQ(app.snippets[0], "");

    // After a successful save, upgrade takes upgradenew's value 4, and the snippet block in the
    // saved body is loaded at once.
    handle_index_reply("HTTP/1.0 200 OK\r\n\r\n%%*00\nsnippet\n|\n");
    EXPECT_EQ(app.settings.upgrade, 4);
    EXPECT_EQ(app.snippets[0], "snippet\n");
}

// ---- The Upgrade command ----

const std::string PARAMETERS_WITHOUT_INDEX =
    "TITLE=Snaphound Upgrade;NAME=Snaphound;C=Snaphound,1.04.005;"
    "CONTROL=;CONTROL=;CONTROL=;CODE=SH";

TEST_F(VendorTest, UpgradeStartsTheUpgradeProgram) {
    RecordingLauncher launcher;
    app.launcher = &launcher;
    // upgrade.exe exists without an upgrade.new, so it is started unchanged. With no
    // vendor_index_url set, the three CONTROL entries stay empty.
    write_file("upgrade.exe", "old");

    EXPECT_TRUE(run_upgrade(app));
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0].program, "./upgrade.exe");
    EXPECT_EQ(launcher.starts[0].arguments, std::vector<std::string>{PARAMETERS_WITHOUT_INDEX});
    EXPECT_EQ(read_file("upgrade.exe"), "old");

    write_file("upgrade.new", "new");
    app.settings.vendor_index_url = "http://127.0.0.1:9/up/shound.idx";
    EXPECT_TRUE(run_upgrade(app));
    EXPECT_EQ(read_file("upgrade.exe"), "new");
    EXPECT_FALSE(file_exists("upgrade.new"));
    EXPECT_EQ(
        launcher.starts.at(1).arguments,
        std::vector<std::string>{"TITLE=Snaphound Upgrade;NAME=Snaphound;C=Snaphound,1.04.005;"
                                 "CONTROL=http://127.0.0.1:9/up/upgrade1.dat;"
                                 "CONTROL=http://127.0.0.1:9/up/upgrade2.dat;"
                                 "CONTROL=http://127.0.0.1:9/up/upgrade3.dat;CODE=SH"});
    EXPECT_TRUE(ui.messages.empty());
}

// A downloaded upgrade program really starts, with the parameter string as
// its one argument.
TEST_F(VendorTest, UpgradeRunsTheDownloadedProgram) {
    // The real launcher starts the script that upgrade.new put in place of upgrade.exe. The script
    // writes its first argument to a temporary file and renames it, so params.out only ever
    // appears complete.
    PosixLauncher launcher;
    app.launcher = &launcher;
    write_file("upgrade.new",
               "#!/bin/sh\nprintf '%s' \"$1\" > params.tmp && mv params.tmp params.out\n");
    ASSERT_EQ(::chmod("upgrade.new", 0755), 0);

    ASSERT_TRUE(run_upgrade(app));
    // The loop ends when params.out appears or after 20 seconds, whichever comes first; the
    // comparison below then decides.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!file_exists("params.out") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_file("params.out"), PARAMETERS_WITHOUT_INDEX);
    EXPECT_TRUE(ui.messages.empty());
}

// Each of the three failures gives false and the same Install Error message: a launcher that
// reports failure, no launcher at all, and a real launcher with no upgrade.exe to run.
TEST_F(VendorTest, UpgradeProgramThatCannotStart) {
    const Messages install_error = {
        {"Install Error", "Unable to execute the upgrade file, please try again."}};
    RecordingLauncher launcher;
    launcher.start_result = false;
    app.launcher = &launcher;
    EXPECT_FALSE(run_upgrade(app));
    EXPECT_EQ(ui.messages, install_error);

    ui.messages.clear();
    app.launcher = nullptr;
    EXPECT_FALSE(run_upgrade(app));
    EXPECT_EQ(ui.messages, install_error);

    ui.messages.clear();
    PosixLauncher posix;
    app.launcher = &posix;
    EXPECT_FALSE(run_upgrade(app)) << "no upgrade.exe in the working directory";
    EXPECT_EQ(ui.messages, install_error);
}

}  // namespace
}  // namespace snaphound
