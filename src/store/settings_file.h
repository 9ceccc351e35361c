#pragma once
// "shound.ini": the global settings and the options a new project starts from.

#include <string>
#include <string_view>

namespace snaphound {

struct AppState;
struct GlobalSettings;
struct ProjectSettings;

inline constexpr const char* SETTINGS_FILE = "shound.ini";

// Applies one line (trailing spaces, CR, LF already trimmed).
void apply_settings_line(std::string_view line, GlobalSettings& global, ProjectSettings& project);
// The whole file text for these settings, in the written order.
std::string format_settings(const GlobalSettings& global, const ProjectSettings& project);

// Reads "shound.ini" from the working directory; a missing file keeps the defaults.
void read_settings(AppState& app);
// Writes it afresh; shows "Unable to open file 'shound.ini'" on failure.
bool write_settings(AppState& app);

}  // namespace snaphound
