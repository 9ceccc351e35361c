// report and find: rebuilding the reports and the keyword find over the
// project's results, without hunting. Both save "shound.ini" afterwards, as
// the desktop program does at exit, since they change `next`, `modrep` and
// `lastfind`. With --open the report is shown in the browser, as the
// desktop program shows it, instead of its path being printed.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/file_commands.h"
#include "cli/report_output.h"
#include "platform/posix_launcher.h"
#include "reports/keyword_find.h"
#include "reports/report_writer.h"
#include "shell/app_state.h"
#include "shell/browser.h"
#include "shell/commands.h"
#include "shell/vendor_service.h"
#include "store/settings_file.h"

namespace snaphound {

namespace {

// Reports are made from an existing project; asking for them must not
// create an empty one. The report snippets are read as at the desktop
// program's start-up; without "shound.idx" the reports carry none.
bool load_report_project(AppState& app) {
    load_snippets(app);
    return load_existing_project(app);
}

constexpr const char* OPEN_OPTION = "--open";

// Takes a leading --open off the arguments.
bool take_open_option(std::vector<std::string>& args) {
    if (args.empty() || args.front() != OPEN_OPTION)
        return false;
    args.erase(args.begin());
    return true;
}

int run_report(AppState& app, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const bool open = take_open_option(args);
    if (!args.empty())
        return EXIT_USAGE;
    if (!load_report_project(app))
        return 1;
    if (!rebuild_reports(app)) {
        write_settings(app);
        return 1;
    }
    const bool presented = present_report(app, "shound.htm", open);
    write_settings(app);
    return presented ? 0 : 1;
}

// The keywords may come as one argument or as several words of a list typed
// without quotes; either way they are one comma-separated text.
std::string joined_keywords(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        if (!text.empty())
            text += ' ';
        text += arg;
    }
    return text.substr(0, LASTFIND_MAX);
}

int run_find(AppState& app, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const bool open = take_open_option(args);
    const std::string keywords = joined_keywords(args);
    if (keywords.empty())
        return EXIT_USAGE;
    if (!load_report_project(app))
        return 1;
    app.settings.lastfind = keywords;
    build_find_list(app);
    write_reports(app, ReportMode::Find);
    if (app.find_entries == 0) {
        app.ui.message_box("Find", "No keyword matches found");
        write_settings(app);
        return 1;
    }
    const bool presented = present_report(app, "find.htm", open);
    write_settings(app);
    return presented ? 0 : 1;
}

}  // namespace

std::string absolute_path(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return path;
    const std::string directory = buffer;
    return path.empty() ? directory : directory + "/" + path;
}

// Shows the report in the browser, or prints where it is. The browser is
// found as at the desktop program's start-up and kept in the settings.
bool present_report(AppState& app, const std::string& file, bool open) {
    if (!open) {
        std::printf("%s\n", absolute_path(file).c_str());
        return true;
    }
    PosixLauncher launcher;
    app.launcher = &launcher;
    detect_browser(app);
    const bool opened = open_report(app, file);
    app.launcher = nullptr;
    return opened;
}

std::vector<CliCommand> report_commands() {
    return {
        {"report", "report [--open]   rebuild every report; print the index page's path or open it",
         run_report},
        {"find",
         "find [--open] KEYWORDS\n"
         "                    write find.htm for a comma-separated keyword list; print its\n"
         "                    path or open it",
         run_find},
    };
}

}  // namespace snaphound
