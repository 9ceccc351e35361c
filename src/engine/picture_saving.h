#pragma once
// Saving downloaded pictures into the download directory.
//
// The file name is the text of the picture's address after its last "/". A
// name that could land anywhere but in the download directory (empty, "." or
// "..", holding a NUL byte) is never used: such a picture is neither checked
// nor saved, as if its address had no name. So is a picture whose path would
// reach 256 characters, or whose download directory is longer than 250.

#include <optional>
#include <string>
#include <string_view>

#include "links/link_record.h"

namespace snaphound {

struct AppState;

inline constexpr std::size_t DOWNLOAD_DIRECTORY_MAX = 250;
inline constexpr std::size_t PICTURE_PATH_LIMIT = 256;  // paths stay below it

// With Skip: when the picture's file already exists, shows "Duplicate
// Filename (Skipped)", counts it verified, marks it saved, stores its line and
// closes the slot (true); else false and the transfer goes on.
bool existing_file_check(AppState& app, int slot);
// Writes the body of the slot's response (everything after the header's
// CR LF CR LF) under the picture's name, or under a Rename candidate when the
// file exists and `overwrite` is off. A file that cannot be written shows
// "Unable to write to %s" (caption "Error") and leaves the link as it was.
void save_picture(AppState& app, int slot);
// The Rename candidate for attempt n: "holidays2.jpg", 1 -> "holida_1.jpg".
std::string rename_candidate(std::string_view file_name, std::string_view url, int n);

// Where the picture at `url` goes: the download directory followed by the
// file name; nullopt when it has no usable name or path (see above).
std::optional<std::string> picture_path(const AppState& app, std::string_view url);

// Stores a picture's changed state in the hunt file: its line is rewritten
// when it has one, else appended, and the record then takes the new line's
// offset so that the next change rewrites the same line.
void store_picture_line(AppState& app, LinkRecord& link);

}  // namespace snaphound
