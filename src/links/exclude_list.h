#pragma once
// The exclude list: comma-separated domains or words that no recorded address may contain.

#include <string>
#include <string_view>

namespace snaphound {

// True when a non-empty entry of the comma list occurs in the address (any case).
bool is_excluded(std::string_view exclude_list, std::string_view address);
// The dialog's field text: the first 3996 characters, each ',' a CR LF line break.
std::string exclude_list_to_lines(std::string_view exclude_list);
// The field text back to the list (at most 4095 characters): LF becomes ',', CR is removed.
std::string exclude_list_from_lines(std::string_view field_text);

}  // namespace snaphound
