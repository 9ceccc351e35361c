/*
 * Picks a browser program once at start-up and opens addresses and working-directory files in it
 * through the front end's launcher. detect_browser fills settings.browser only while it is empty:
 * it tries the BROWSER variable's first program, then the desktop opener, then a fixed list, and
 * keeps the first one the launcher reports as existing. open_in_browser turns the target into an
 * address or a working-directory path, adds the new-window option for matching browser families,
 * and starts the program detached. browser_busy keeps a second open from starting while one is in
 * progress, including its error box.
 */
#include "shell/browser.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "shell/app_state.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr const char* BROWSER_ERROR_CAPTION = "Browser Error";
constexpr const char* BROWSER_ERROR_TEXT =
    "\"Unable to open the specified Browser. Please check the Snaphound Configuration.\"";

constexpr std::size_t ADDRESS_MAX = 255;
constexpr std::size_t WORKING_DIRECTORY_MAX = 200;

// The desktop's own opener hands the target to whatever browser the user
// chose there, so it goes before any browser named here.
constexpr const char* DESKTOP_OPENER = "xdg-open";
constexpr std::array<const char*, 6> KNOWN_BROWSERS = {
    "sensible-browser", "x-www-browser", "firefox", "firefox-esr", "chromium", "google-chrome",
};

// Browsers of the Firefox and Chromium families open a fresh window for
// "--new-window"; anything else (the desktop opener among them) gets the
// target alone.
constexpr std::array<const char*, 6> NEW_WINDOW_FAMILIES = {
    "firefox", "iceweasel", "chrom", "brave", "vivaldi", "edge",
};
constexpr const char* NEW_WINDOW_OPTION = "--new-window";

// The first program of a BROWSER text: its first ':' entry, first word.
std::string first_program(std::string_view variable) {
    // Everything from the first ':' on is dropped; with no ':' the whole text stays. Example: "
    // firefox -new:other" gives " firefox -new", the loop below strips the leading blank, and the
    // word scan stops at the next blank, giving "firefox".
    std::string_view entry = variable.substr(0, variable.find(':'));
    while (!entry.empty() && is_space_char(entry.front())) entry.remove_prefix(1);
    std::size_t end = 0;
    while (end < entry.size() && !is_space_char(entry[end])) ++end;
    return std::string(entry.substr(0, end));
}

// Only the part after the last '/' is matched against the families, so the directory a browser
// sits in cannot make it count as one.
std::string program_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The match is a case-insensitive substring test, so "chromium-browser" and "google-chrome" both
// hit "chrom".
bool takes_new_window_option(const std::string& browser) {
    const std::string name = program_name(browser);
    for (const char* family : NEW_WINDOW_FAMILIES)
        if (contains_nocase(name, family))
            return true;
    return false;
}

// Gives empty text when the current directory cannot be read; otherwise the path is cut to
// WORKING_DIRECTORY_MAX characters.
std::string working_directory() {
    std::error_code error;
    std::string dir = std::filesystem::current_path(error).string();
    if (error)
        return {};
    return dir.substr(0, WORKING_DIRECTORY_MAX);
}

// Any ':' marks the target as an address and passes it through, cut to ADDRESS_MAX.
// "manual.htm#faq" has no ':', so it becomes "<working directory>/manual.htm#faq".
std::string target_text(const std::string& target) {
    if (target.find(':') != std::string::npos)
        return target.substr(0, ADDRESS_MAX);
    return working_directory() + "/" + target;
}

// Returns false without starting anything when no browser is configured or no launcher was set.
// The option is added only when open_in_new_window is exactly 1.
bool start_browser(AppState& app, const std::string& target) {
    const std::string& browser = app.settings.browser;
    if (browser.empty() || app.launcher == nullptr)
        return false;
    std::vector<std::string> arguments;
    if (app.settings.open_in_new_window == 1 && takes_new_window_option(browser))
        arguments.emplace_back(NEW_WINDOW_OPTION);
    arguments.push_back(target);
    return app.launcher->start_detached(browser, arguments);
}

}  // namespace

void detect_browser(AppState& app, std::string_view browser_variable) {
    if (!app.settings.browser.empty() || app.launcher == nullptr)
        return;
    // The candidates are kept in order of preference. A program named by BROWSER may also appear
    // in the fixed list, and it is then simply tested again.
    std::vector<std::string> candidates;
    const std::string from_variable = first_program(browser_variable);
    if (!from_variable.empty())
        candidates.push_back(from_variable);
    candidates.emplace_back(DESKTOP_OPENER);
    candidates.insert(candidates.end(), KNOWN_BROWSERS.begin(), KNOWN_BROWSERS.end());
    for (const std::string& candidate : candidates) {
        // The first candidate that exists wins. If none exists, the setting stays empty and
        // start_browser refuses every later open.
        if (app.launcher->program_exists(candidate)) {
            app.settings.browser = candidate;
            return;
        }
    }
}

void detect_browser(AppState& app) {
    // An unset variable is passed as empty text, so only the opener and the fixed list are tried.
    const char* variable = std::getenv("BROWSER");
    detect_browser(app, variable != nullptr ? variable : "");
}

bool open_in_browser(AppState& app, const std::string& target) {
    if (app.browser_busy || target.empty())
        return false;
    app.browser_busy = true;
    const bool started = start_browser(app, target_text(target));
    // The box runs a nested loop; the guard stays up until it is closed.
    if (!started)
        app.ui.message_box(BROWSER_ERROR_CAPTION, BROWSER_ERROR_TEXT);
    // The guard is cleared after both success and failure, so a failed open does not block later
    // ones.
    app.browser_busy = false;
    return started;
}

bool open_report(AppState& app, const std::string& file) {
    return open_in_browser(app, file);
}

}  // namespace snaphound
