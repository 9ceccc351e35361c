#pragma once
// The project-file commands of snaphound-cli and the counter listing.

#include <string>

namespace snaphound {

struct HuntCounters;

// The counters as "Label: value" lines, in the main window's order.
std::string counter_lines(const HuntCounters& counters);

}  // namespace snaphound
