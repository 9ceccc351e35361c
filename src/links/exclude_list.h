#pragma once
// The exclude list: comma-separated domains or words that no recorded address may contain.

#include <cstddef>
#include <string>
#include <string_view>

namespace snaphound {

// How much of the list the dialog shows, and how much of the dialog's text
// becomes the list again.
inline constexpr std::size_t EXCLUDE_DIALOG_SHOWN = 3996;
inline constexpr std::size_t EXCLUDE_DIALOG_TAKEN = 4095;

// True when a non-empty entry of the comma list occurs in the address (any
// ASCII case). Entries are used as written, spaces included.
bool is_excluded(std::string_view exclude_list, std::string_view address);
// The dialog's field text: the first 3996 characters of the list, each ',' a
// CR LF line break. The result is kept whole (up to twice as long); it is not
// cut to any buffer size, so no entry is lost or split by the conversion.
std::string exclude_list_to_lines(std::string_view exclude_list);
// The field text back to the list: LF becomes ',' and CR is removed (a
// trailing line break leaves a harmless trailing ','); the list keeps at most
// 4095 characters. CRs do not count against that limit, so a list of up to
// 3996 characters shown by exclude_list_to_lines and closed unchanged comes
// back exactly.
std::string exclude_list_from_lines(std::string_view field_text);

}  // namespace snaphound
