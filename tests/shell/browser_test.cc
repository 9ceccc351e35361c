/*
 * Tests the browser layer: detect_browser chooses a program and stores it in app.settings.browser,
 * and open_in_browser and open_report pass a target to the app's ProgramLauncher. Each test runs
 * in a fresh temporary directory. A RecordingLauncher is wired into the AppState, so the
 * assertions read what was asked to start and what the RecordingUi showed. The cases fix the
 * detection order and how targets become absolute paths. They also fix when a new-window option is
 * added, and the browser_busy guard, which refuses overlapping opens and must be down again after
 * every success or failure.
 */
#include "shell/browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell/app_state.h"
#include "shell/launcher_fakes.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::RecordingLauncher;
using testing::RecordingUi;
using testing::TempDirTest;

// This is the title and text the UI must show whenever no browser can be started. The inner quotes
// are part of the expected text, so a comparison with ui.messages fails if they are dropped.
const std::pair<std::string, std::string> BROWSER_ERROR = {
    "Browser Error",
    "\"Unable to open the specified Browser. Please check the Snaphound Configuration.\""};

class BrowserTest : public TempDirTest {
protected:
    // The base SetUp runs first, so the temporary directory exists before any test body. app holds
    // the launcher only by pointer, so the fake must be attached before any call into the browser
    // code; one test later sets the pointer to nullptr.
    void SetUp() override {
        TempDirTest::SetUp();
        app.launcher = &launcher;
    }
    // Expected file targets are absolute paths under the current working directory, read when each
    // case list is built.
    std::string cwd() const { return std::filesystem::current_path().string(); }

    // ui is declared before app because members are built in declaration order and app's
    // constructor takes ui.
    RecordingUi ui;
    AppState app{ui};
    RecordingLauncher launcher;
};

// Each case sets the configured browser, the programs the fake reports as existing, and a
// BROWSER-style variable. A non-empty configured value is never replaced, even by a program that
// exists. Otherwise the variable's first colon-separated entry, cut at its first space, is used if
// it exists. Then comes the desktop opener, then known browsers in a fixed order, else an empty
// string. For example, "w3m -T text/html:lynx" yields "w3m".
TEST_F(BrowserTest, DetectionOrder) {
    struct Case {
        std::string configured;
        std::string variable;
        std::set<std::string> existing;
        std::string expected;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"/opt/mine/browser",
         "firefox",
         {"firefox", "xdg-open"},
         "/opt/mine/browser",
         "a configured browser is kept, even one that is missing"},
        {"",
         "w3m -T text/html:lynx",
         {"w3m", "lynx", "xdg-open"},
         "w3m",
         "BROWSER's first entry, without its options"},
        {"",
         "lynx",
         {"xdg-open", "firefox"},
         "xdg-open",
         "a BROWSER program that is missing is passed over"},
        {"", "", {"xdg-open", "firefox"}, "xdg-open", "the desktop's opener before browsers"},
        {"", "", {"chromium", "firefox"}, "firefox", "known browsers in their order"},
        {"", "", {"google-chrome"}, "google-chrome", "the last known browser"},
        {"", "", {}, "", "nothing found leaves it empty"},
    };
    // The same app and launcher serve every case, so both inputs that detection reads are
    // reassigned on each pass.
    for (const Case& c : cases) {
        app.settings.browser = c.configured;
        launcher.existing = c.existing;
        detect_browser(app, c.variable);
        EXPECT_EQ(app.settings.browser, c.expected) << c.why;
    }
}

// Nothing exists, so detection leaves the browser empty. Opening a report must then fail without
// asking the launcher for anything, show the browser error exactly once, and leave the guard down.
TEST_F(BrowserTest, NoBrowserFoundMeansOpeningFailsWithTheBrowserError) {
    detect_browser(app, "");
    ASSERT_EQ(app.settings.browser, "");
    EXPECT_FALSE(open_report(app, "shound.htm"));
    EXPECT_TRUE(launcher.starts.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], BROWSER_ERROR);
    EXPECT_FALSE(app.browser_busy);

    // With a browser configured but no launcher, the open also fails and adds a second copy of the
    // message.
    app.launcher = nullptr;
    app.settings.browser = "firefox";
    EXPECT_FALSE(open_in_browser(app, "shound.htm")) << "no launcher: nothing can start";
    EXPECT_EQ(ui.messages.size(), 2u);
}

// A target without a colon is taken as a file of the working directory and made absolute; a '#'
// fragment stays attached. A target holding a colon, whether a scheme or a drive letter, is passed
// as it is. The 325-character address, 25 characters plus 300, keeps only its first 255
// characters.
TEST_F(BrowserTest, TargetIsAFileOfTheWorkingDirectoryUnlessItHoldsAColon) {
    app.settings.browser = "xdg-open";
    const std::string long_address = "http://boats.example.com/" + std::string(300, 'a');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pic.htm", cwd() + "/pic.htm"},
        {"manual.htm#start", cwd() + "/manual.htm#start"},
        {"http://x", "http://x"},
        {"c:/x", "c:/x"},
        {long_address, long_address.substr(0, 255)},
    };
    for (const auto& [target, expected] : cases) {
        // starts is cleared per case, so index 0 always belongs to this case.
        launcher.starts.clear();
        ASSERT_TRUE(open_in_browser(app, target)) << target;
        ASSERT_EQ(launcher.starts.size(), 1u);
        EXPECT_EQ(launcher.starts[0].program, "xdg-open");
        EXPECT_EQ(launcher.starts[0].arguments, std::vector<std::string>{expected}) << target;
    }
    EXPECT_TRUE(ui.messages.empty());
}

// "--new-window" goes before the target only when the setting is non-zero and the program is one
// of the known browsers, matched even when it is given as a full path. Generic openers never get
// the option.
TEST_F(BrowserTest, NewWindowOptionForBrowsersThatTakeIt) {
    struct Case {
        std::string browser;
        int new_window;
        bool flag;
    };
    const std::vector<Case> cases = {
        {"firefox", 1, true},           {"/usr/bin/firefox-esr", 1, true},
        {"google-chrome", 1, true},     {"/usr/lib/chromium/chromium", 1, true},
        {"firefox", 0, false},          {"xdg-open", 1, false},
        {"sensible-browser", 1, false},
    };
    for (const Case& c : cases) {
        app.settings.browser = c.browser;
        app.settings.open_in_new_window = c.new_window;
        launcher.starts.clear();
        ASSERT_TRUE(open_in_browser(app, "http://x/"));
        const std::vector<std::string> expected =
            c.flag ? std::vector<std::string>{"--new-window", "http://x/"}
                   : std::vector<std::string>{"http://x/"};
        EXPECT_EQ(launcher.starts.at(0).arguments, expected) << c.browser << " " << c.new_window;
    }
}

TEST_F(BrowserTest, OneOpenAtATime) {
    app.settings.browser = "firefox";

    // Setting the guard by hand makes the open refuse silently: nothing starts and no message
    // appears.
    app.browser_busy = true;
    EXPECT_FALSE(open_in_browser(app, "pic.htm"));
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_TRUE(ui.messages.empty()) << "a refused open shows nothing";
    app.browser_busy = false;

    EXPECT_FALSE(open_in_browser(app, "")) << "no target";
    EXPECT_TRUE(launcher.starts.empty());

    // A command delivered while the browser is being started is refused.
    bool nested = true;
    // during_start runs inside start_detached, while the outer open still holds the guard. The
    // nested call therefore sees browser_busy set and must return false, and only the outer start
    // is recorded.
    launcher.during_start = [&] { nested = open_in_browser(app, "bad.htm"); };
    EXPECT_TRUE(open_in_browser(app, "pic.htm"));
    EXPECT_FALSE(nested);
    EXPECT_EQ(launcher.starts.size(), 1u);
    EXPECT_FALSE(app.browser_busy) << "the guard is cleared afterwards";
    EXPECT_TRUE(ui.messages.empty());
}

// The fake reports that the start failed. The open returns false, shows the browser error once,
// and lowers the guard, so the next open succeeds once starting works again.
TEST_F(BrowserTest, BrowserThatCannotStartShowsTheBrowserError) {
    app.settings.browser = "/opt/gone/firefox";
    launcher.start_result = false;
    EXPECT_FALSE(open_in_browser(app, "pic.htm"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], BROWSER_ERROR);
    EXPECT_FALSE(app.browser_busy);

    launcher.start_result = true;
    EXPECT_TRUE(open_in_browser(app, "pic.htm")) << "a failure does not leave the guard up";
}

}  // namespace
}  // namespace snaphound
