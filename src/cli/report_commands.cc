// report and find: rebuilding the reports and the keyword find over the
// project's results, without hunting. Both save "shound.ini" afterwards, as
// the desktop program does at exit, since they change `next`, `modrep` and
// `lastfind`.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "reports/keyword_find.h"
#include "reports/report_writer.h"
#include "shell/app_state.h"
#include "store/project_file.h"
#include "store/settings_file.h"
#include "support/files.h"
#include "support/text.h"

namespace snaphound {

namespace {

std::string working_path(const std::string& file) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return file;
    return std::string(buffer) + "/" + file;
}

// Reports are made from an existing project; asking for them must not
// create an empty one.
bool load_existing_project(AppState& app) {
    if (!file_exists(app.project_path)) {
        app.ui.message_box("Error",
                           format_text("Unable to open file '%s'", app.project_path.c_str()));
        return false;
    }
    return load_project(app);
}

int run_report(AppState& app, const std::vector<std::string>& args) {
    if (!args.empty())
        return EXIT_USAGE;
    if (!load_existing_project(app))
        return 1;
    const bool written = write_reports(app, ReportMode::Full);
    write_settings(app);
    if (!written)
        return 1;
    std::printf("%s\n", working_path("shound.htm").c_str());
    return 0;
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

int run_find(AppState& app, const std::vector<std::string>& args) {
    const std::string keywords = joined_keywords(args);
    if (keywords.empty())
        return EXIT_USAGE;
    if (!load_existing_project(app))
        return 1;
    app.settings.lastfind = keywords;
    build_find_list(app);
    write_reports(app, ReportMode::Find);
    write_settings(app);
    if (app.find_entries == 0) {
        app.ui.message_box("Find", "No keyword matches found");
        return 1;
    }
    std::printf("%s\n", working_path("find.htm").c_str());
    return 0;
}

}  // namespace

std::vector<CliCommand> report_commands() {
    return {
        {"report", "report            rebuild every report and print the index page's path",
         run_report},
        {"find", "find KEYWORDS     write find.htm for a comma-separated keyword list", run_find},
    };
}

}  // namespace snaphound
