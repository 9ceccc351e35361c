#pragma once
// Saving downloaded pictures into the download directory.

#include <string>
#include <string_view>

namespace snaphound {

struct AppState;

// With Skip: when the picture's file already exists, marks it saved and
// closes the slot (true); else false and the transfer goes on.
bool existing_file_check(AppState& app, int slot);
// Writes the body of the slot's response under the picture's name.
void save_picture(AppState& app, int slot);
// The Rename candidate for attempt n: "holidays2.jpg", 1 -> "holida_1.jpg".
std::string rename_candidate(std::string_view file_name, std::string_view url, int n);

}  // namespace snaphound
