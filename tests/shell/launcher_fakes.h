#pragma once
// A ProgramLauncher that starts nothing: it records what it was asked to
// start and answers from a list of programs that "exist".

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/launcher.h"

namespace snaphound::testing {

class RecordingLauncher : public ProgramLauncher {
public:
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
    };

    bool start_detached(const std::string& program,
                        const std::vector<std::string>& arguments) override {
        starts.push_back({program, arguments});
        if (during_start)
            during_start();
        return start_result;
    }
    bool program_exists(const std::string& program) const override {
        return existing.count(program) != 0;
    }

    std::set<std::string> existing;
    bool start_result = true;
    std::function<void()> during_start;  // runs inside start_detached
    std::vector<Start> starts;
};

}  // namespace snaphound::testing
