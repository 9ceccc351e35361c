// The desktop program's dialogs and main window, driven through their
// widgets on Qt's offscreen platform; one real hunt of the sample site on
// 127.0.0.1.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/hunt_events.h"
#include "gui/dialogs.h"
#include "gui/gui_ui.h"
#include "gui/main_window.h"
#include "page/keyword_query.h"
#include "platform/qt/qt_platform.h"
#include "shell/app_state.h"
#include "support/fixture_server_process.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

// Remembers the programs the core would start instead of starting them.
class QuietLauncher : public ProgramLauncher {
public:
    // Records the program name and reports success without starting anything, so a test can read
    // `started` to see which programs the core asked for.
    bool start_detached(const std::string& program, const std::vector<std::string>&) override {
        started.push_back(program);
        return true;
    }
    // Reports every program as absent, whatever name is asked about.
    bool program_exists(const std::string&) const override { return false; }
    std::vector<std::string> started;
};

// Each test gets its own temporary directory from TempDirTest, a GuiUi that answers every question
// No until a test says otherwise, and an AppState wired to the QuietLauncher with the browser set
// to "browser".
class GuiTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // No is the default answer; MissingDirectoryAnsweredNoKeepsSearchParametersOpen switches
        // to Yes partway through to reach the other branch.
        ui.answer_questions_with(false);
        app.launcher = &launcher;
        app.settings.browser = "browser";
    }

    // Finds a descendant widget by its object name. A missing name records a non-fatal failure
    // naming the widget and returns null. Callers dereference the result directly, so the names
    // used here must match the ones the dialogs set.
    template <typename T>
    T* child(QWidget& parent, const char* name) {
        T* found = parent.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The dialogs read both the project and the keyword list. build_keyword_list must run after
    // parse_query_text, because it reads the project.keywords value that parse_query_text has just
    // written.
    void set_query(const std::string& query) {
        parse_query_text("http://127.0.0.1/", query, app.project);
        build_keyword_list(app.project.keywords, app.keyword_list);
    }

    // ui is declared before app because app is constructed from it, and members are initialised in
    // declaration order.
    GuiUi ui;
    AppState app{ui};
    QuietLauncher launcher;
};

// Even though project.search starts at 1, an empty query leaves the search-engine box disabled and
// unticked. GO then accepts the dialog, stores search 0 and selects an ordinary Hunt.
TEST_F(GuiTest, SearchParametersWithEmptyQueryDisablesSearchEngines) {
    app.project.search = 1;
    set_query("");
    SearchParametersDialog dialog(app);
    dialog.show();
    QCheckBox* search = child<QCheckBox>(dialog, "search");
    EXPECT_FALSE(search->isEnabled());
    EXPECT_FALSE(search->isChecked());

    child<QPushButton>(dialog, "go")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(app.project.search, 0);
    EXPECT_EQ(app.hunt_mode, HuntMode::Hunt);
}

// The download group follows the verify choice. It is off while download is 0, "verify_download"
// enables the directory and rename controls, and "verify_yes" disables the directory again. pic
// starts at 1, so the later click unticks Images.
TEST_F(GuiTest, SearchParametersDownloadEnablesTheDirectoryGroup) {
    set_query("boats");
    app.project.download = 0;
    app.project.pic = 1;
    SearchParametersDialog dialog(app);
    dialog.show();
    QWidget* group = child<QWidget>(dialog, "download_group");
    QLineEdit* directory = child<QLineEdit>(dialog, "directory");
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(directory->isEnabled());

    child<QRadioButton>(dialog, "verify_download")->click();
    EXPECT_TRUE(directory->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dialog, "rename")->isEnabled());
    child<QRadioButton>(dialog, "verify_yes")->click();
    EXPECT_FALSE(directory->isEnabled());

    // Unticking Images disables the two sizes.
    QLineEdit* maxx = child<QLineEdit>(dialog, "maxx");
    EXPECT_TRUE(maxx->isEnabled());
    child<QCheckBox>(dialog, "pic")->click();
    EXPECT_FALSE(maxx->isEnabled());
}

TEST_F(GuiTest, MissingDirectoryAnsweredNoKeepsSearchParametersOpen) {
    set_query("boats");
    SearchParametersDialog dialog(app);
    dialog.show();
    child<QRadioButton>(dialog, "verify_download")->click();
    QLineEdit* directory = child<QLineEdit>(dialog, "directory");
    directory->setText(QStringLiteral("not-there"));
    // The directory does not exist and the question is answered No, so GO must neither close the
    // dialog nor create the directory nor start a hunt.
    child<QPushButton>(dialog, "go")->click();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // stat fails on a missing path, so a non-zero result shows the directory was not made.
    struct stat info;
    EXPECT_NE(::stat("not-there", &info), 0);
    EXPECT_FALSE(app.running);

    // Answered Yes, the directory is made and GO goes through.
    ui.answer_questions_with(true);
    child<QPushButton>(dialog, "go")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(::stat("not-there", &info), 0);
    // The stored directory gains a trailing slash: "not-there" becomes "not-there/".
    EXPECT_EQ(app.project.directory, "not-there/");
}

// Connection counts are clamped into 1..20 on OK: a typed 25 is stored as 20, and 0 is stored as
// 1.
TEST_F(GuiTest, PreferencesClampConnectionsAndRetireHounds) {
    const std::pair<const char*, int> cases[] = {{"25", 20}, {"0", 1}};
    for (const auto& [typed, stored] : cases) {
        PreferencesDialog dialog(app);
        dialog.show();
        QLineEdit* packcount = child<QLineEdit>(dialog, "packcount");
        // keyClicks appends to the existing text, so the field is cleared first.
        packcount->clear();
        QTest::keyClicks(packcount, QString::fromLatin1(typed));
        child<QPushButton>(dialog, "ok")->click();
        EXPECT_EQ(app.settings.packcount, stored) << typed;
    }

    // From 10 to 4 with the Hunting Status window open: Hounds 5 to 20
    // are cleared there at once.
    app.settings.packcount = 10;
    // Every slot gets a status text, so a line that is cleared can be told apart from one that was
    // left alone.
    for (HoundSlot& slot : app.slots) slot.statusText = " Fetching";
    HuntingStatusDialog status(app);
    // Registering the status dialog lets the Preferences change reach its labels. It is
    // unregistered right after OK, before `status` goes out of scope.
    ui.set_status_dialog(&status);
    PreferencesDialog dialog(app);
    dialog.show();
    QLineEdit* packcount = child<QLineEdit>(dialog, "packcount");
    packcount->setText(QStringLiteral("4"));
    child<QPushButton>(dialog, "ok")->click();
    ui.set_status_dialog(nullptr);
    EXPECT_EQ(app.settings.packcount, 4);
    // Checks all 20 labels "hound1".."hound20": Hounds 1 to 4 keep their text and Hounds 5 to 20
    // are blank.
    for (int hound = 1; hound <= 20; ++hound) {
        const QString name = QStringLiteral("hound%1").arg(hound);
        QLabel* line = status.findChild<QLabel*>(name);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text().trimmed().isEmpty(), hound > 4) << hound;
    }
}

// With no proxy the port field is disabled. Typing any proxy name enables it.
TEST_F(GuiTest, PreferencesPortFollowsTheProxy) {
    app.settings.proxy.clear();
    PreferencesDialog dialog(app);
    dialog.show();
    QLineEdit* port = child<QLineEdit>(dialog, "port");
    EXPECT_FALSE(port->isEnabled());
    QTest::keyClicks(child<QLineEdit>(dialog, "proxy"), QStringLiteral("proxy.lan"));
    EXPECT_TRUE(port->isEnabled());
}

TEST_F(GuiTest, ExcludeListOfThreeLinesRoundTrips) {
    {
        ExcludeListDialog dialog(app);
        dialog.show();
        QPlainTextEdit* text = child<QPlainTextEdit>(dialog, "exclude");
        text->clear();
        QTest::keyClicks(text, QStringLiteral("ads.test"));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("tracker.test"));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("spam"));
        child<QPushButton>(dialog, "ok")->click();
    }
    EXPECT_EQ(app.settings.exclude, "ads.test,tracker.test,spam");

    // The second dialog is never shown; its text is filled at construction, one entry per line
    // joined by LF.
    ExcludeListDialog again(app);
    EXPECT_EQ(child<QPlainTextEdit>(again, "exclude")->toPlainText(),
              QStringLiteral("ads.test\ntracker.test\nspam"));
}

// OK is enabled only while the keywords field has text. A stored lastfind fills the field at
// construction and enables OK from the start.
TEST_F(GuiTest, FindEnablesOkOnlyWithText) {
    app.settings.lastfind.clear();
    FindDialog dialog(app);
    dialog.show();
    QPushButton* ok = child<QPushButton>(dialog, "ok");
    QLineEdit* keywords = child<QLineEdit>(dialog, "keywords");
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(keywords, QStringLiteral("sunset"));
    EXPECT_TRUE(ok->isEnabled());
    keywords->clear();
    EXPECT_FALSE(ok->isEnabled());

    app.settings.lastfind = "beach";
    FindDialog filled(app);
    EXPECT_TRUE(child<QPushButton>(filled, "ok")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(filled, "keywords")->text(), QStringLiteral("beach"));
}

// ---- The main window during a real hunt ----

class MainWindowHuntTest : public GuiTest {
protected:
    // Starts the fixture server with delay_ms_, which a derived fixture sets in its constructor so
    // it is in place before SetUp reads it. The timeout is set to 300, the site limit is on and
    // search engines are off, so the hunt stays on the sample site.
    void SetUp() override {
        GuiTest::SetUp();
        testing::FixtureServerProcess::Options options;
        options.delay_ms = delay_ms_;
        server = std::make_unique<testing::FixtureServerProcess>(options);
        // A port of 0 means the server did not start, and the fatal assertion ends SetUp there.
        ASSERT_NE(server->port(), 0);
        platform.set_events(&events);
        app.platform = &platform;
        app.settings.timeout = 300;
        app.project.limit = 1;
        app.project.search = 0;
        window = std::make_unique<MainWindow>(app, ui, std::string(SNAPHOUND_SOURCE_DIR) + "/data");
        // Attaching the ui to the app and this window lets the core's status updates reach the
        // window's widgets.
        ui.attach(&app, window.get());
        window->show();
        window->load_project_view();
    }
    // Undoes SetUp in reverse order: a running hunt is cancelled first, and the ui is detached
    // before the window is destroyed. Only then are the platform's event sink and the app's
    // platform pointer cleared.
    void TearDown() override {
        if (app.running)
            window->cancel_clicked();
        ui.attach(&app, nullptr);
        window.reset();
        platform.set_events(nullptr);
        app.platform = nullptr;
        GuiTest::TearDown();
    }

    // Start through the button, confirming Search Parameters with GO.
    void start_hunt() {
        child<QLineEdit>(*window, "url")
            ->setText(QString::fromStdString(server->url("/index.htm")));
        child<QLineEdit>(*window, "query")->setText(QStringLiteral("boat"));
        // The timer is queued before Start is clicked, so it fires inside the event loop of the
        // Search Parameters dialog. There it finds the active modal widget, ticks limit and
        // presses GO. A failed ASSERT in the lambda leaves only the lambda.
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<SearchParametersDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            child<QCheckBox>(*dialog, "limit")->setChecked(true);
            child<QPushButton>(*dialog, "go")->click();
        });
        child<QPushButton>(*window, "start")->click();
    }

    // Scans every QAction of the window for an exact text match, including the ampersand and any
    // tab accelerator. The first match is returned; no match records a failure and returns null.
    QAction* menu_action(const QString& text) {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // While running, Cancel is enabled, and it is disabled while idle; its caption stays "Cancel"
    // either way. The address, the query and the listed file and project menu items are usable
    // only while idle. Copy and Paste are checked only in the running state, where both must be
    // disabled.
    void expect_state(bool running) {
        EXPECT_EQ(child<QPushButton>(*window, "cancel")->isEnabled(), running);
        EXPECT_EQ(child<QPushButton>(*window, "cancel")->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(child<QLineEdit>(*window, "url")->isEnabled(), !running);
        EXPECT_EQ(child<QLineEdit>(*window, "query")->isEnabled(), !running);
        for (const char* text : {"&Open", "&New", "&Delete", "Reset Project", "&Clear Project",
                                 "&Verify Image Links", "&Download Image Links"})
            EXPECT_EQ(menu_action(QString::fromLatin1(text))->isEnabled(), !running) << text;
        if (running) {
            EXPECT_FALSE(menu_action(QStringLiteral("&Copy"))->isEnabled());
            EXPECT_FALSE(menu_action(QStringLiteral("&Paste"))->isEnabled());
        }
    }

    // Read by SetUp when it starts the server; 0 means the server answers without delay.
    int delay_ms_ = 0;
    std::unique_ptr<testing::FixtureServerProcess> server;
    QtPlatform platform;
    HuntEvents events{app};
    std::unique_ptr<MainWindow> window;
};

// The Start button reads Start before the hunt, Status while it runs and Restart after it.
// qWaitFor keeps processing events for up to 120 s, which is what drives the hunt forward.
TEST_F(MainWindowHuntTest, HuntRunsToCompletionAndReturnsToIdle) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Snaphound - [default.hnt]"));
    EXPECT_EQ(child<QPushButton>(*window, "start")->text(), QStringLiteral("Start"));
    expect_state(false);

    start_hunt();
    ASSERT_TRUE(app.running);
    EXPECT_EQ(child<QPushButton>(*window, "start")->text(), QStringLiteral("Status"));
    expect_state(true);

    // The hunt goes on in the event loop until every Hound shows "Hunt Complete".
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app.running; }, 120000));
    expect_state(false);
    EXPECT_EQ(child<QLabel>(*window, "status1")->text(), QStringLiteral(" Hunt Complete"));
    EXPECT_EQ(child<QPushButton>(*window, "start")->text(), QStringLiteral("Restart"));
    // The sample site must yield more than 5 links and at least one picture, with no message box
    // along the way.
    EXPECT_GT(child<QLabel>(*window, "links")->text().toInt(), 5);
    EXPECT_GT(child<QLabel>(*window, "pics")->text().toInt(), 0);
    EXPECT_EQ(ui.messages_shown(), 0);
}

// Checks the top-level menu titles and their order, then finds each item by its exact text.
TEST_F(MainWindowHuntTest, MenusCarryTheirTexts) {
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions()) menus << menu->text();
    EXPECT_EQ(menus,
              QStringList({QStringLiteral("File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                           QStringLiteral("&Options"), QStringLiteral("&Help")}));
    const char* const items[] = {"&Open",
                                 "&New",
                                 "&Save",
                                 "Save &As",
                                 "&Delete",
                                 "&Upgrade",
                                 "&Quit\tALT+F4",
                                 "&Copy",
                                 "&Paste",
                                 "&Find",
                                 "&Status",
                                 "Search &Results",
                                 "&Preferences",
                                 "&Exclude List",
                                 "&Verify Image Links",
                                 "&Download Image Links",
                                 "Reset Project",
                                 "&Clear Project",
                                 "&Rebuild Reports",
                                 "&About...",
                                 "&Query Syntax",
                                 "&Manual",
                                 "&FAQ",
                                 "&Home Page"};
    for (const char* text : items)
        EXPECT_NE(menu_action(QString::fromLatin1(text)), nullptr) << text;
}

// Slow answers, so that the hunt is surely still running when Cancel comes.
class SlowServerHuntTest : public MainWindowHuntTest {
protected:
    // Set in the constructor so that MainWindowHuntTest::SetUp starts the server with a 200 ms
    // delay on every answer.
    SlowServerHuntTest() { delay_ms_ = 200; }
};

TEST_F(SlowServerHuntTest, CancelLeavesTheLinksAndRestart) {
    start_hunt();
    ASSERT_TRUE(app.running);
    // The predicate also ends the wait when the hunt finishes, so a hunt that completes too fast
    // fails at the next assertion instead of waiting the full 60 s.
    ASSERT_TRUE(QTest::qWaitFor([this] { return app.counters.links > 0 || !app.running; }, 60000));
    ASSERT_TRUE(app.running);

    // Cancel takes effect at once: app.running is false as soon as the click returns, without
    // waiting on the event loop.
    child<QPushButton>(*window, "cancel")->click();
    EXPECT_FALSE(app.running);
    expect_state(false);
    EXPECT_EQ(child<QPushButton>(*window, "start")->text(), QStringLiteral("Restart"));
    EXPECT_EQ(child<QLabel>(*window, "status1")->text(), QStringLiteral(" Hunt Cancelled"));
}

}  // namespace
}  // namespace snaphound

// The offscreen platform is used only when QT_QPA_PLATFORM is unset, and it must be set before
// QApplication is constructed. InitGoogleTest runs first, so gtest removes its own flags from argc
// and argv before Qt sees them.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication qt(argc, argv);
    return RUN_ALL_TESTS();
}
