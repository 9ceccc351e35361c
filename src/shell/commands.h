#pragma once
// Start-up and the main window's commands, independent of any front end.
// Each command is an operation with a precondition and an effect; a front end
// shows its dialogs (filled and stored through dialog_rules.h) and calls the
// operation that follows. Questions and messages go through `app.ui`. All on
// the event-loop thread.

#include <string>
#include <vector>

namespace snaphound {

struct AppState;
struct HuntCounters;

inline constexpr const char* PRODUCT_NAME = "Snaphound";
inline constexpr const char* PRODUCT_VERSION = "1.04";
inline constexpr const char* PRODUCT_BUILD = "005";

inline constexpr const char* DELETE_PROJECT_QUESTION = "Do you wish to delete the current Project?";
inline constexpr const char* CLEAR_PROJECT_QUESTION =
    "All existing links and data will be deleted. Do you wish to Proceed?";
inline constexpr const char* RESET_PROJECT_QUESTION =
    "Bad and Unrelated linkz will be delete, all others re-scanned. Do you wish to Proceed?";
inline constexpr const char* CLEAR_LIBRARY_QUESTION =
    "All entries in the current URL library will be deleted. Do you wish to Proceed?";

// ---- Start-up ----

// The files copied from the data directory into the working directory when
// they are missing there.
std::vector<std::string> installed_data_files();
// Copies each missing file of installed_data_files() from `data_directory`;
// returns how many were copied. A file missing in both places stays missing.
int install_missing_data_files(const std::string& data_directory);

// Everything before the main window opens, in this order: wait cursor and the
// built-in exclude list; "shound.ini"; the report snippets; the browser; the
// project path (the remembered one, else "default.hnt"); the data files
// installed and the search engines loaded; cursor restored, Hounds cleared.
void start_up(AppState& app, const std::string& data_directory);

// The browser programs found on this system that Preferences offers besides
// the configured one: the desktop's opener, then well-known browsers.
std::vector<std::string> known_browsers(const AppState& app);

// "Snaphound - [<project path>]".
std::string main_window_title(const AppState& app);

// The loading dialog's work (the internal load command): loads the project
// and shows Hound 1's status and the counters. False when the project file
// could not be opened (the message has been shown).
bool load_current_project(AppState& app);

// ---- The hunt ----

// "Status" while a hunt runs; otherwise "Restart" when the project holds
// links, "Start" when it holds none.
std::string start_button_text(const AppState& app);
// "Downloaded:" when pictures are downloaded (the project's option or a
// download run), else "Verified:".
std::string verified_counter_label(const AppState& app);

// The Start command's first half, before the Search Parameters dialog: the
// address and query fields become `url` and `keywords`, and the keyword list
// is rebuilt. Precondition: no hunt runs.
void take_start_fields(AppState& app);
// After a dialog confirmed a run (Search Parameters, Verify Images or
// Download, which set HuntMode): begin hunt. True when the hunt is running.
bool begin_run(AppState& app);
// Verify Image Links and Download Image Links do nothing while a hunt runs.
bool picture_run_allowed(const AppState& app);
// Cancel: while a hunt runs, stop it with "Hunt Cancelled" on every Hound.
void cancel_command(AppState& app);

// ---- Reports ----

enum class ReportLink {
    MainReport,    // View and Search Results
    StatusLinks,   // the status window's "Links:" (the main report)
    Pictures,      // "Pics:"
    Verified,      // "Verified:" / "Downloaded:"
    Movies,        // "Movies:"
    Links,         // the main window's "Links:"
    Pending,       // "Pending:" and "Pending Links:"
    BadLinks,      // "Bad Links:"
    VisitedLinks,  // "Visited Links:"
};

const char* report_file(ReportLink link);
// Whether the counters allow opening the report at all.
bool report_available(const HuntCounters& counters, ReportLink link);
// Writes every report under the "Working......" window (whose line reads
// "Writing Reports. Please Wait...."), clearing `modrep`.
bool rebuild_reports(AppState& app);
// Opening a report: nothing when the counters do not allow it; the reports
// rebuilt first while `modrep` is set; then the file opened in the browser.
bool open_report_link(AppState& app, ReportLink link);
// Rebuild Reports: always rebuild, then open "shound.htm".
bool rebuild_reports_command(AppState& app);

// ---- Projects ----

// New and Open with the path the file dialog gave; an empty path (the
// dialog was cancelled) changes nothing. Precondition: no hunt runs.
bool open_project_command(AppState& app, const std::string& path);
// Save: the project header. Also during a hunt.
bool save_command(AppState& app);
// Save As with the path the save dialog gave; empty changes nothing.
bool save_as_command(AppState& app, const std::string& path);
// Delete, after "Do you wish to delete the current Project?" (caption
// "Confirmation"); No changes nothing. Precondition: no hunt runs.
bool delete_command(AppState& app);
// Clear Project and Reset Project, each after its question (caption
// "Confirm"); No changes nothing.
bool clear_command(AppState& app);
bool reset_command(AppState& app);

// ---- Find and the URL library ----

// Find's OK: `text` (its first 127 characters) becomes `lastfind`, the find
// report is written and "find.htm" opened; with no match the message "No
// keyword matches found" (caption "Find") instead. True when it opened.
bool find_command(AppState& app, const std::string& text);

// The URL Library dialog opens: the chain read from the project's library.
void open_library(AppState& app);
// OK and "Clear All" are available only while no hunt runs.
bool library_changes_allowed(const AppState& app);
// "Clear All", after its question (caption "Confirm"): the chain emptied.
bool clear_library_command(AppState& app);
// OK: the chain written back to the library file, then dropped.
bool store_library(AppState& app);
// Cancel: the chain dropped without writing.
void close_library(AppState& app);

// ---- Help and vendor pages ----

// Pages opened by Help buttons and menu entries.
inline constexpr const char* HELP_SEARCH_PARAMETERS = "manual.htm#start";
inline constexpr const char* HELP_LIBRARY = "manual.htm#library";
inline constexpr const char* HELP_LIBRARY_EDITOR = "manual.htm#editor";
inline constexpr const char* HELP_PREFERENCES = "chelp.htm";
inline constexpr const char* HELP_MANUAL = "manual.htm";
// There is no vendor web site: the FAQ, home page and support address are
// sections of the installed manual, so nothing is sent to any host the user
// did not name.
inline constexpr const char* VENDOR_FAQ_PAGE = "manual.htm#faq";
inline constexpr const char* VENDOR_HOME_PAGE = "manual.htm#about";
inline constexpr const char* VENDOR_SUPPORT_PAGE = "manual.htm#support";

bool open_page_command(AppState& app, const std::string& page);
// Upgrade: runs the upgrade program.
bool upgrade_command(AppState& app);

// ---- Exit ----

// Quit, the close box, Escape or the vendor's BYE: the project path is
// remembered, then shutdown (stop flag, stop hunt, project header, settings
// file, every Hound released).
void exit_command(AppState& app);

}  // namespace snaphound
