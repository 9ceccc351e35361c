#pragma once
// Turning page text into plain ISO 8859-1 titles: tag removal, entity
// decoding and whitespace clean-up. Every routine works in place and never
// makes the text longer, except escape_percent.

#include <cstddef>
#include <string>
#include <string_view>

namespace snaphound {

// Removes tags (each becomes one space), then decodes character entities.
void decode_html_text(std::string& text);
// LF, TAB and CR become spaces; then each pair of spaces becomes one.
void normalise_spaces(std::string& text);
// Removes spaces, CR and LF at both ends (tabs stay).
void trim_text(std::string& text);
// Removes spaces, CR and LF at the end only.
void trim_right(std::string& text);
// Position of the first `wanted` outside quoted runs, from `from`; npos if none.
std::size_t find_tag_end(std::string_view text, std::size_t from, char wanted);
// Doubles every '%'.
void escape_percent(std::string& text);

}  // namespace snaphound
