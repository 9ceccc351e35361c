#pragma once
// Finding the user's web browser and showing reports, help pages and vendor
// pages in it. Runs on the event-loop thread; starting the browser does not
// wait for it.

#include <string>
#include <string_view>

namespace snaphound {

struct AppState;

// Called once at start-up after the settings are read. A configured `browser`
// is kept. Otherwise the first that exists of: the first program named by
// `browser_variable` (the BROWSER environment text: entries separated by
// ':', a program and its options separated by blanks), the desktop's opener
// "xdg-open", then a short list of well-known browsers. Nothing found (or no
// launcher) leaves `browser` empty.
void detect_browser(AppState& app, std::string_view browser_variable);
// The same with the process's BROWSER environment variable.
void detect_browser(AppState& app);

// Opens `target` in the browser: an address or a path holding ':' as it is
// (cut to 255 characters), anything else as a file of the working directory.
// With `open_in_new_window` set, browsers known to take one get their
// new-window option. Fails without a message while another open is in
// progress or with an empty target; fails with the "Browser Error" message
// when the browser cannot be started.
bool open_in_browser(AppState& app, const std::string& target);

// A report or help page of the working directory.
bool open_report(AppState& app, const std::string& file);

}  // namespace snaphound
