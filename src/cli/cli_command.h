#pragma once
// The commands of snaphound-cli. Each group of commands lives in its own file
// and hands its table to main; main looks a command up by name.

#include <string>
#include <vector>

namespace snaphound {

struct AppState;

struct CliCommand {
    const char* name;
    const char* usage;  // one line for the usage text, after the program name
    // Runs the command on a prepared application state (settings read,
    // project path chosen) with the arguments after the command name.
    // Returns the exit status; 2 means the arguments were wrong.
    int (*run)(AppState& app, const std::vector<std::string>& args);
};

// reset, clear, status.
std::vector<CliCommand> file_commands();
// hunt, verify, download.
std::vector<CliCommand> engine_commands();
// report, find.
std::vector<CliCommand> report_commands();

// Exit status for a usage error.
inline constexpr int EXIT_USAGE = 2;

}  // namespace snaphound
