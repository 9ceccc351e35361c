#pragma once
// Starting other programs (the browser, the upgrade program) without waiting
// for them. The core calls it; a POSIX implementation serves both front ends,
// tests use a recorder.

#include <string>
#include <vector>

namespace snaphound {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts `program` with `arguments`, detached, in the working directory.
    // False when it could not be started (missing, not executable).
    virtual bool start_detached(const std::string& program,
                                const std::vector<std::string>& arguments) = 0;
    // True when `program` names an executable file, directly or on PATH.
    virtual bool program_exists(const std::string& program) const = 0;
};

}  // namespace snaphound
