// status, reset and clear: the project commands that need no network.

#include "cli/file_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/terminal_ui.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "store/project_file.h"
#include "support/files.h"
#include "support/text.h"

namespace snaphound {

namespace {

int print_counters(const AppState& app) {
    std::fputs(counter_lines(app.counters).c_str(), stdout);
    return 0;
}

int run_status(AppState& app, const std::vector<std::string>& args) {
    if (!args.empty())
        return EXIT_USAGE;
    if (!load_existing_project(app))
        return 1;
    return print_counters(app);
}

// The desktop program loads the project at start-up and saves its header at
// exit; the commands that change the project do the same around their work.
// Naming the command is the answer to its question.
int run_project_command(AppState& app, const std::vector<std::string>& args,
                        bool (*command)(AppState&)) {
    if (!args.empty())
        return EXIT_USAGE;
    if (!load_current_project(app))
        return 1;
    bool done = false;
    {
        const AnswerYes answered(app.ui);
        done = command(app);
    }
    if (!done || !write_project_header(app))
        return 1;
    return print_counters(app);
}

int run_reset(AppState& app, const std::vector<std::string>& args) {
    return run_project_command(app, args, reset_command);
}

int run_clear(AppState& app, const std::vector<std::string>& args) {
    return run_project_command(app, args, clear_command);
}

}  // namespace

std::string counter_lines(const HuntCounters& c) {
    std::string out;
    out += format_text("Verified: %li\n", c.verified);
    out += format_text("Pics: %li\n", c.shown_pictures());
    out += format_text("Movies: %li\n", c.movies);
    out += format_text("Links: %li\n", c.links);
    out += format_text("Pending: %li\n", c.shown_pending());
    out += format_text("Related Pages: %li\n", c.pagesVisited);
    out += format_text("Gallery Pages: %li\n", c.galleryPages);
    out += format_text("Unrelated Links: %li\n", c.unrelated);
    out += format_text("Bad Links: %li\n", c.badLinks);
    return out;
}

// Looking at a project must not create one.
bool load_existing_project(AppState& app) {
    if (!file_exists(app.project_path)) {
        app.ui.message_box("Error",
                           format_text("Unable to open file '%s'", app.project_path.c_str()));
        return false;
    }
    return load_current_project(app);
}

std::vector<CliCommand> file_commands() {
    return {
        {"status", "status            print the counters of the project", run_status},
        {"reset", "reset             Reset Project without asking", run_reset},
        {"clear", "clear             Clear Project without asking", run_clear},
    };
}

}  // namespace snaphound
