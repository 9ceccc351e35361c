#pragma once
// How the CLI hands a finished report to the user.

#include <string>

namespace snaphound {

struct AppState;

// With `open`, shows the report (a file in the working directory) in the
// browser found as at the desktop program's start-up; otherwise prints its
// full path. False when the browser could not be started.
bool present_report(AppState& app, const std::string& file, bool open);

// `path` against the working directory: an absolute path as it is, an empty
// one as the working directory itself; unchanged when the working directory
// cannot be read.
std::string absolute_path(const std::string& path);

}  // namespace snaphound
