#pragma once
// The project file: a 680-byte header of fixed-width key lines closed by
// "BODY=", then the link lines. Project operations: save, load, New/Open,
// Save As, Delete, Clear.

#include <string>
#include <string_view>

#include "store/project_settings.h"

namespace snaphound {

struct AppState;

inline constexpr std::size_t PROJECT_HEADER_SIZE = 680;

// The 18 header lines for these settings (always exactly 680 bytes; values
// outside their fields are clamped first).
std::string format_project_header(const ProjectSettings& settings);
// Applies one header line (trailing padding already trimmed) to the settings.
// Lines matching no key are ignored.
void apply_project_header_line(std::string_view line, ProjectSettings& settings);

// The companion URL library path: the project path up to its first '.' plus ".lib".
std::string library_path_for(const std::string& project_path);

// Save: takes the address and query fields into the settings, writes the
// header at offset 0 and closes the file. Shows "Unable to write Project File".
bool write_project_header(AppState& app);
// Load: header into the settings, body into the UrlSet and the counters,
// ScanPosition at the first pending page line. The file stays open.
bool load_project(AppState& app);
// New and Open: saves the current project, makes `path` current and loads it.
bool open_project(AppState& app, const std::string& path);
// Save As: copies project and library to `path` (".src" added when it has no
// '.'), which becomes current. Never truncates the file it copies.
bool save_project_as(AppState& app, const std::string& path);
// Delete: removes the project file; "default.hnt" becomes current (not loaded).
bool delete_project(AppState& app);
// Clear: removes every link, keeps the settings.
bool clear_project(AppState& app);

}  // namespace snaphound
