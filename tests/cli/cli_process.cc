/*
 * Shell-based runner for the built program: quoted_cli gives its single-quoted path to splice into
 * commands, and run_shell reads the command's standard output through popen to the end, then takes
 * the exit status from pclose.
 */
#include "cli/cli_process.h"

#include <sys/wait.h>

#include <cstdio>

namespace snaphound::testing {

std::string quoted_cli() {
    return std::string("'") + SNAPHOUND_BINARY_DIR + "/src/cli/snaphound-cli'";
}

CliRun run_shell(const std::string& command) {
    CliRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) run.out.append(block, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

}  // namespace snaphound::testing
