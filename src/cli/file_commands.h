#pragma once
// The project-file commands of snaphound-cli and the counter listing.

#include <string>

namespace snaphound {

struct AppState;
struct HuntCounters;

// The counters as "Label: value" lines, in the main window's order.
std::string counter_lines(const HuntCounters& counters);

// Loads the project for a command that only reads it: a missing project file
// is not created; "Unable to open file '<path>'" (caption "Error") and false.
bool load_existing_project(AppState& app);

}  // namespace snaphound
