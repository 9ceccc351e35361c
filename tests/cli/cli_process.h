#pragma once
// Runs the built snaphound-cli through the shell for the tests that look at
// what it prints and leaves behind.

#include <string>

namespace snaphound::testing {

struct CliRun {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error, when the caller collects it
};

// The built snaphound-cli's path, quoted for the shell.
std::string quoted_cli();

// Runs `command` through the shell: its standard output and exit status.
CliRun run_shell(const std::string& command);

}  // namespace snaphound::testing
