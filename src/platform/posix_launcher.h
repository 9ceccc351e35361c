#pragma once
// ProgramLauncher on POSIX: programs are started fully detached, in their own
// session, with standard input and output on /dev/null, and never waited for.

#include <optional>
#include <string>
#include <vector>

#include "platform/launcher.h"

namespace snaphound {

class PosixLauncher : public ProgramLauncher {
public:
    // Starts the program through an intermediate process that exits at once,
    // so the program is adopted by the system and leaves no zombie behind.
    // True once the program image has been loaded; false when it could not be
    // found or executed (the failure is reported back before returning).
    bool start_detached(const std::string& program,
                        const std::vector<std::string>& arguments) override;
    bool program_exists(const std::string& program) const override;
};

// The path at which `program` would be executed: the program itself when it
// holds a '/', else the first executable regular file of that name along
// PATH (an empty PATH entry is the working directory). Nothing when none.
std::optional<std::string> resolve_program(const std::string& program);

}  // namespace snaphound
