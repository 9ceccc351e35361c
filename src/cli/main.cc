// snaphound-cli: the headless front end. Runs one command on the project and
// "shound.ini" of the working directory.
//
//   snaphound-cli [-C DIR] [--project FILE] COMMAND [ARGS...]

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/terminal_ui.h"
#include "shell/app_state.h"
#include "store/settings_file.h"

namespace snaphound {

namespace {

// Options given before the command name; rest starts with the command name and holds the command's
// arguments after it.
struct GlobalOptions {
    std::optional<std::string> directory;
    std::optional<std::string> project;
    std::vector<std::string> rest;  // command name and its arguments
};

// Engine commands come first, then the file and report commands; find_command takes the first
// match, so an earlier name would hide a later one.
std::vector<CliCommand> all_commands() {
    std::vector<CliCommand> commands = engine_commands();
    for (const CliCommand& c : file_commands()) commands.push_back(c);
    for (const CliCommand& c : report_commands()) commands.push_back(c);
    return commands;
}

// The listing goes to stderr, one usage text per command, and the call returns EXIT_USAGE.
int usage(const std::vector<CliCommand>& commands) {
    std::fputs(
        "usage: snaphound-cli [-C DIR] [--project FILE] COMMAND [ARGS...]\n"
        "commands:\n",
        stderr);
    for (const CliCommand& c : commands) std::fprintf(stderr, "  %s\n", c.usage);
    return EXIT_USAGE;
}

// Global options come before the command; false on an unknown option or a
// missing value.
bool parse_global_options(int argc, char** argv, GlobalOptions& out) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // "-C" or "--project" as the last argument has no value, falls to the dash branch and
        // fails; when one is repeated, the last value wins.
        if ((arg == "-C" || arg == "--project") && i + 1 < argc) {
            (arg == "-C" ? out.directory : out.project) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            break;
        }
    }
    for (; i < argc; ++i) out.rest.emplace_back(argv[i]);
    // False when no command name follows the global options.
    return !out.rest.empty();
}

const CliCommand* find_command(const std::vector<CliCommand>& commands, const std::string& name) {
    for (const CliCommand& c : commands) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

}  // namespace

int run_cli(int argc, char** argv) {
    const std::vector<CliCommand> commands = all_commands();
    GlobalOptions options;
    if (!parse_global_options(argc, argv, options))
        return usage(commands);
    // front() needs the non-empty rest that parse_global_options guaranteed.
    const CliCommand* command = find_command(commands, options.rest.front());
    if (!command)
        return usage(commands);

    // The directory changes before the settings are read, so "shound.ini" and a relative project
    // path are taken from DIR.
    if (options.directory && ::chdir(options.directory->c_str()) != 0) {
        std::fprintf(stderr, "Unable to change to directory '%s': %s\n", options.directory->c_str(),
                     std::strerror(errno));
        return 1;
    }

    TerminalUi ui;
    AppState app(ui);
    read_settings(app);
    // --project wins over the settings' project; when both are absent, project_path keeps the
    // value AppState starts with.
    if (options.project) {
        app.project_path = *options.project;
    } else if (!app.settings.project.empty()) {
        app.project_path = app.settings.project;
    }

    const std::vector<std::string> args(options.rest.begin() + 1, options.rest.end());
    const int status = command->run(app, args);
    // A command that returns EXIT_USAGE for bad arguments gets the listing printed after it, so
    // the command need print nothing itself.
    if (status == EXIT_USAGE)
        usage(commands);
    return status;
}

}  // namespace snaphound

int main(int argc, char** argv) {
    return snaphound::run_cli(argc, argv);
}
