/*
 * Turns the main window's commands into operations on AppState. Each checks its precondition, asks
 * through app.ui where needed, and calls into the store, report, hunt and browser code. Several
 * project-changing commands refuse while app.running is set, and long work is wrapped in the wait
 * cursor. A ReportLink is mapped to a file name and opened only when the hunt counters show
 * something to list. The URL library dialogs work on app.library_lines: open_library fills it, and
 * store_library or close_library empties it.
 */
#include "shell/commands.h"

#include "engine/hunt_control.h"
#include "engine/hunt_display.h"
#include "links/reset_project.h"
#include "links/search_engines.h"
#include "page/keyword_query.h"
#include "reports/keyword_find.h"
#include "reports/report_writer.h"
#include "shell/app_state.h"
#include "shell/browser.h"
#include "shell/vendor_service.h"
#include "store/file_copy.h"
#include "store/project_file.h"
#include "store/settings_file.h"
#include "store/url_library.h"
#include "support/files.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr const char* MAIN_REPORT = "shound.htm";
constexpr const char* FIND_REPORT = "find.htm";

// Hound 1's status line comes from slot 0, and then the counters are redrawn. This is used after
// commands that replace the loaded project.
void show_project_view(AppState& app) {
    app.ui.hound_status(0, app.slots[0].statusText);
    refresh_counters(app);
}

// True once any link was queued, any page visited or any binary skipped. It gates the three link
// reports.
bool links_seen(const HuntCounters& c) {
    return c.links != 0 || c.pagesVisited != 0 || c.binarySkipped != 0;
}

// The default project is remembered only once another one has been used, so
// that a first run leaves no "project=" line behind.
void remember_project(AppState& app) {
    // Example: on a first run with project_path "default.hnt" and no stored project, nothing is
    // set. Once the setting holds any path, the default is written back too, so returning to the
    // default project is remembered.
    if (!app.settings.project.empty() || app.project_path != DEFAULT_PROJECT)
        app.settings.project = app.project_path;
}

}  // namespace

// ---- Start-up ----

std::vector<std::string> installed_data_files() {
    // The names are relative, so they are checked for and copied into the working directory.
    return {ENGINES_FILE, "manual.htm", "chelp.htm"};
}

int install_missing_data_files(const std::string& data_directory) {
    int installed = 0;
    for (const std::string& name : installed_data_files()) {
        if (file_exists(name))
            continue;
        const std::string source = data_directory + "/" + name;
        // A file already present in the working directory is never replaced. A failed copy is not
        // counted.
        if (file_exists(source) && copy_file_replacing(source, name))
            ++installed;
    }
    return installed;
}

// Order matters here. The project path is derived only after read_settings has loaded the
// remembered one. The data files are installed before load_engine_table, so a freshly copied
// ENGINES_FILE is the one that gets loaded.
void start_up(AppState& app, const std::string& data_directory) {
    app.ui.set_wait_cursor(true);
    app.settings.exclude = DEFAULT_EXCLUDE_LIST;
    read_settings(app);
    load_snippets(app);
    detect_browser(app);
    app.project_path = app.settings.project.empty() ? DEFAULT_PROJECT : app.settings.project;
    install_missing_data_files(data_directory);
    load_engine_table(app);
    app.ui.set_wait_cursor(false);
    // Every slot is reset to a default HoundSlot, so no status text from before start-up survives.
    for (HoundSlot& slot : app.slots) slot = HoundSlot{};
}

std::vector<std::string> known_browsers(const AppState& app) {
    std::vector<std::string> found;
    // Without a launcher the list is empty. Otherwise names are probed in a fixed order, so
    // Preferences always lists them in the same order.
    if (app.launcher == nullptr)
        return found;
    for (const char* program : {"xdg-open", "firefox", "firefox-esr", "chromium", "google-chrome"}) {
        if (app.launcher->program_exists(program))
            found.emplace_back(program);
    }
    return found;
}

std::string main_window_title(const AppState& app) {
    return format_text("%s - [%s]", PRODUCT_NAME, app.project_path.c_str());
}

bool load_current_project(AppState& app) {
    const bool loaded = load_project(app);
    // The view is refreshed even when loading failed, so the window shows whatever state
    // load_project left behind.
    show_project_view(app);
    return loaded;
}

// ---- The hunt ----

std::string start_button_text(const AppState& app) {
    if (app.running)
        return "Status";
    return app.counters.links != 0 ? "Restart" : "Start";
}

std::string verified_counter_label(const AppState& app) {
    return downloading(app) ? "Downloaded:" : "Verified:";
}

void take_start_fields(AppState& app) {
    // The fields are parsed into the project settings first, because build_keyword_list then reads
    // the app.project.keywords that parse_query_text has just filled.
    parse_query_text(app.url_field, app.query_field, app.project);
    build_keyword_list(app.project.keywords, app.keyword_list);
}

bool begin_run(AppState& app) {
    // A second Start while running reports success without starting again. Otherwise the result is
    // whether begin_hunt left running set, so a refused start returns false.
    if (app.running)
        return true;
    begin_hunt(app);
    return app.running;
}

bool picture_run_allowed(const AppState& app) {
    return !app.running;
}

void cancel_command(AppState& app) {
    if (app.running)
        cancel_hunt(app);
}

// ---- Reports ----

const char* report_file(ReportLink link) {
    // StatusLinks shares the main report and VisitedLinks shares links.htm. The return after the
    // switch covers a value outside the enumerators.
    switch (link) {
        case ReportLink::MainReport:
        case ReportLink::StatusLinks:
            return MAIN_REPORT;
        case ReportLink::Pictures:
            return "pic.htm";
        case ReportLink::Verified:
            return "verified.htm";
        case ReportLink::Movies:
            return "movie.htm";
        case ReportLink::Links:
        case ReportLink::VisitedLinks:
            return "links.htm";
        case ReportLink::Pending:
            return "pending.htm";
        case ReportLink::BadLinks:
            return "bad.htm";
    }
    return MAIN_REPORT;
}

// Example: with pictures 0 and links 3, Pictures is unavailable while Pending, Links, StatusLinks
// and VisitedLinks are available.
bool report_available(const HuntCounters& c, ReportLink link) {
    switch (link) {
        case ReportLink::MainReport:
            return true;
        case ReportLink::Pictures:
            return c.pictures > 0;
        case ReportLink::Verified:
            return c.verified > 0;
        case ReportLink::Movies:
            return c.movies > 0;
        case ReportLink::Links:
        case ReportLink::StatusLinks:
        case ReportLink::VisitedLinks:
            return links_seen(c);
        case ReportLink::Pending:
            return c.links > 0;
        case ReportLink::BadLinks:
            return c.badLinks > 0;
    }
    return false;
}

bool rebuild_reports(AppState& app) {
    app.ui.set_wait_cursor(true);
    // The cursor is restored whatever write_reports returned, and that result is passed on.
    const bool written = write_reports(app, ReportMode::Full);
    app.ui.set_wait_cursor(false);
    return written;
}

bool open_report_link(AppState& app, ReportLink link) {
    if (!report_available(app.counters, link))
        return false;
    // With modrep set the reports are rewritten first, and the open still happens if that rewrite
    // failed.
    if (app.settings.modrep)
        rebuild_reports(app);
    return open_report(app, report_file(link));
}

bool rebuild_reports_command(AppState& app) {
    // The main report is opened whether or not the rewrite succeeded.
    rebuild_reports(app);
    return open_report(app, MAIN_REPORT);
}

// ---- Projects ----

bool open_project_command(AppState& app, const std::string& path) {
    if (path.empty() || app.running)
        return false;
    const bool loaded = open_project(app, path);
    // The view is redrawn whatever open_project returned, so a failed open still refreshes Hound 1
    // and the counters.
    show_project_view(app);
    return loaded;
}

bool save_command(AppState& app) {
    return write_project_header(app);
}

bool save_as_command(AppState& app, const std::string& path) {
    if (path.empty())
        return false;
    app.ui.set_wait_cursor(true);
    const bool saved = save_project_as(app, path);
    app.ui.set_wait_cursor(false);
    return saved;
}

bool delete_command(AppState& app) {
    // The running check comes first, so no question is asked during a hunt.
    if (app.running || !app.ui.confirm("Confirmation", DELETE_PROJECT_QUESTION))
        return false;
    app.ui.set_wait_cursor(true);
    const bool deleted = delete_project(app);
    app.ui.set_wait_cursor(false);
    show_project_view(app);
    return deleted;
}

bool clear_command(AppState& app) {
    if (app.running || !app.ui.confirm("Confirm", CLEAR_PROJECT_QUESTION))
        return false;
    const bool cleared = clear_project(app);
    // Clear redraws only the counters, not Hound 1's status line.
    refresh_counters(app);
    return cleared;
}

bool reset_command(AppState& app) {
    if (app.running || !app.ui.confirm("Confirm", RESET_PROJECT_QUESTION))
        return false;
    app.ui.set_wait_cursor(true);
    const bool reset = reset_hunt_file(app);
    app.ui.set_wait_cursor(false);
    refresh_counters(app);
    return reset;
}

// ---- Find and the URL library ----

bool find_command(AppState& app, const std::string& text) {
    // The cut text is stored before the find list is built, and the next Find dialog opens with
    // it.
    app.settings.lastfind = text.substr(0, LASTFIND_MAX);
    build_find_list(app);
    app.ui.set_wait_cursor(true);
    write_reports(app, ReportMode::Find);
    app.ui.set_wait_cursor(false);
    // find_entries is set by the report writer's Find pass. Any row opens the report; otherwise
    // only the message is shown and false is returned.
    if (app.find_entries > 0)
        return open_report(app, FIND_REPORT);
    app.ui.message_box("Find", "No keyword matches found");
    return false;
}

void open_library(AppState& app) {
    // Replaces any chain already held. The library file's path is derived from the current project
    // path.
    app.library_lines = read_library_chain(library_path_for(app.project_path));
}

bool library_changes_allowed(const AppState& app) {
    return !app.running;
}

bool clear_library_command(AppState& app) {
    if (!library_changes_allowed(app) || !app.ui.confirm("Confirm", CLEAR_LIBRARY_QUESTION))
        return false;
    app.library_lines.clear();
    return true;
}

bool store_library(AppState& app) {
    if (!library_changes_allowed(app))
        return false;
    // The chain is dropped after the write whatever the write returned.
    const bool written = write_library_chain(app, app.library_lines);
    app.library_lines.clear();
    return written;
}

void close_library(AppState& app) {
    app.library_lines.clear();
}

// ---- Help and vendor pages ----

bool open_page_command(AppState& app, const std::string& page) {
    return open_in_browser(app, page);
}

bool upgrade_command(AppState& app) {
    return run_upgrade(app);
}

// ---- Exit ----

void exit_command(AppState& app) {
    // The path is put into settings before shutdown_hunt runs, so the settings it saves already
    // hold it.
    remember_project(app);
    shutdown_hunt(app);
}

}  // namespace snaphound
