// hunt, verify and download: the commands that run the Hounds. Each loads the
// project, applies its options as its dialog would, runs the hunt on Qt's
// event loop until "Hunt Complete" (or Ctrl-C), and saves the project header
// and "shound.ini" as the desktop program does at exit.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/file_commands.h"
#include "cli/hunt_options.h"
#include "cli/report_output.h"
#include "cli/terminal_ui.h"
#include "engine/hunt_control.h"
#include "engine/hunt_events.h"
#include "links/search_engines.h"
#include "platform/qt/qt_platform.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/vendor_service.h"
#include "support/files.h"

namespace snaphound {

namespace {

// The exit status after Ctrl-C, as a shell reports a program ended by SIGINT.
constexpr int EXIT_CANCELLED = 130;
// The live display is redrawn at most this often.
constexpr int REDRAW_MS = 200;

// Ctrl-C as a readable descriptor: SIGINT is blocked and read from a
// signalfd, so the cancel runs on the event loop like any other event and
// nothing happens inside a signal handler. Blocked before Qt starts any
// thread, so that every thread inherits the mask.
class InterruptWatch {
public:
    InterruptWatch() {
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &interrupt, &old_mask_);
        fd_ = ::signalfd(-1, &interrupt, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ~InterruptWatch() {
        drain();
        if (fd_ >= 0)
            ::close(fd_);
        ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    int fd() const { return fd_; }
    // Consumes the pending interrupts; true when there was one.
    bool drain() {
        if (fd_ < 0)
            return false;
        bool any = false;
        signalfd_siginfo info;
        while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
        return any;
    }

private:
    sigset_t old_mask_;
    int fd_ = -1;
};

// Passes the platform's events to the Hounds and leaves the loop as soon as
// the hunt is no longer running, whatever stopped it.
class LoopEvents final : public EngineEvents {
public:
    explicit LoopEvents(AppState& app) : app_(app), hounds_(app) {}

    void connect_done(int socket, int error) override {
        hounds_.connect_done(socket, error);
        leave_when_stopped();
    }
    void data_readable(int socket, int error) override {
        hounds_.data_readable(socket, error);
        leave_when_stopped();
    }
    void wake() override {
        hounds_.wake();
        leave_when_stopped();
    }
    void lookup_done(int slot, std::uint32_t address, int error) override {
        hounds_.lookup_done(slot, address, error);
        leave_when_stopped();
    }
    void timer(int id) override {
        hounds_.timer(id);
        leave_when_stopped();
    }

private:
    void leave_when_stopped() {
        if (!app_.running)
            QCoreApplication::quit();
    }

    AppState& app_;
    HuntEvents hounds_;
};

// "Hunt Complete" (or what else the first Hound showed last), without the
// status line's leading blank.
std::string run_outcome(const AppState& app) {
    const std::string& text = app.slots[0].statusText;
    return text.empty() || text[0] != ' ' ? text : text.substr(1);
}

void print_where_things_are(const AppState& app) {
    std::printf("Project: %s\n", absolute_path(app.project_path).c_str());
    std::printf("Working directory: %s\n", absolute_path("").c_str());
}

// Runs the hunt that the options have prepared until it completes or is
// cancelled, then saves as the desktop program does at exit.
int run_hunt_loop(AppState& app, bool open_index) {
    InterruptWatch interrupts;
    int argc = 1;
    char program[] = "snaphound-cli";
    char* argv[] = {program, nullptr};
    QCoreApplication qt(argc, argv);

    QtPlatform platform;
    LoopEvents events(app);
    platform.set_events(&events);
    app.platform = &platform;

    TerminalUi* terminal = dynamic_cast<TerminalUi*>(&app.ui);
    if (terminal != nullptr) {
        terminal->on_hunt_finished([] { QCoreApplication::quit(); });
        terminal->begin_hunt_display(hounds_in_use(app));
    }
    QTimer redraw;
    if (terminal != nullptr && terminal->terminal()) {
        QObject::connect(&redraw, &QTimer::timeout, [terminal] { terminal->refresh_display(); });
        redraw.start(REDRAW_MS);
    }

    bool cancelled = false;
    std::optional<QSocketNotifier> interrupt_notifier;
    if (interrupts.fd() >= 0) {
        interrupt_notifier.emplace(interrupts.fd(), QSocketNotifier::Read);
        QObject::connect(&*interrupt_notifier, &QSocketNotifier::activated, [&] {
            if (!interrupts.drain())
                return;
            cancelled = true;
            cancel_command(app);
            QCoreApplication::quit();
        });
    }

    const bool began = begin_run(app);
    if (began)
        qt.exec();

    redraw.stop();
    exit_command(app);
    if (terminal != nullptr) {
        terminal->end_hunt_display();
        terminal->on_hunt_finished(nullptr);
    }
    platform.set_events(nullptr);
    app.platform = nullptr;

    if (terminal == nullptr || !terminal->terminal())
        std::fputs(counter_lines(app.counters).c_str(), stdout);
    std::printf("Total Bytes: %lld\n", static_cast<long long>(app.counters.totalBytes));
    print_where_things_are(app);
    if (cancelled) {
        std::fflush(stdout);
        return EXIT_CANCELLED;
    }
    // A completed hunt has written its reports; hand over the index page.
    if (began && file_exists("shound.htm")) {
        std::printf("Reports: %s\n", absolute_path("shound.htm").c_str());
        std::fflush(stdout);
        if (open_index)
            present_report(app, "shound.htm", true);
    }
    // The last line says how the run ended, as the Hound lines do.
    if (began)
        std::printf("%s\n", run_outcome(app).c_str());
    std::fflush(stdout);
    return began ? 0 : 1;
}

// Start-up reads the search engines; a working directory without the file
// simply has none.
void load_search_engines(AppState& app) {
    if (file_exists(ENGINES_FILE))
        load_engine_table(app);
}

// The options stored so far are kept as the desktop program keeps them when
// it is closed with a dialog still open.
int give_up_before_hunt(AppState& app) {
    exit_command(app);
    return 1;
}

// The run's dialog, confirmed. The command line has answered its question:
// a download directory it names is made when missing.
bool apply_run_dialog(CliRun run, const HuntOptions& options, AppState& app) {
    const AnswerYes answered(app.ui);
    switch (run) {
        case CliRun::Hunt:
            return apply_search_parameters(options, app);
        case CliRun::Verify:
            apply_verify_images(options, app);
            return true;
        case CliRun::Download:
            return apply_download(options, app);
    }
    return false;
}

int run_engine_command(AppState& app, CliRun run, const std::vector<std::string>& args) {
    std::string error;
    const std::optional<HuntOptions> options = parse_hunt_options(run, args, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return EXIT_USAGE;
    }
    // As at the desktop program's start-up: the snippets and the search
    // engines, then the project.
    load_snippets(app);
    load_search_engines(app);
    if (!load_current_project(app))
        return 1;

    // The main window's fields hold the loaded project's address and query
    // until the command line replaces them; Start takes them.
    app.url_field = options->url.value_or(app.project.url);
    app.query_field = options->query.value_or(app.project.keywords);
    take_start_fields(app);
    apply_preferences(*options, app);

    if (!apply_run_dialog(run, *options, app))
        return give_up_before_hunt(app);
    return run_hunt_loop(app, options->open);
}

int run_hunt(AppState& app, const std::vector<std::string>& args) {
    return run_engine_command(app, CliRun::Hunt, args);
}

int run_verify(AppState& app, const std::vector<std::string>& args) {
    return run_engine_command(app, CliRun::Verify, args);
}

int run_download(AppState& app, const std::vector<std::string>& args) {
    return run_engine_command(app, CliRun::Download, args);
}

}  // namespace

std::vector<CliCommand> engine_commands() {
    return {
        {"hunt",
         "hunt [--url URL] [--query TEXT] [--verify|--download|--no-verify]\n"
         "           [--min-width N] [--min-height N] [--pics|--no-pics] [--movies|--no-movies]\n"
         "           [--limit|--no-limit] [--recurse|--no-recurse] [--search|--no-search]\n"
         "           [--uselib|--no-uselib] [--updatelib|--no-updatelib] [--dir DIR]\n"
         "           [--existing skip|overwrite|rename] [--hounds N] [--timeout MS]\n"
         "           [--proxy HOST] [--port N] [--open]",
         run_hunt},
        {"verify", "verify   [--min-width N] [--min-height N]", run_verify},
        {"download",
         "download [--min-width N] [--min-height N] [--dir DIR]\n"
         "           [--existing skip|overwrite|rename]",
         run_download},
    };
}

}  // namespace snaphound
