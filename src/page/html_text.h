#pragma once
// Turning page text into plain ISO 8859-1 titles: tag removal, entity
// decoding and whitespace clean-up. Every routine works in place and never
// makes the text longer, except escape_percent. NUL bytes are ordinary bytes.
// Each routine is a single linear pass (two for decode_html_text), so a
// megabyte of hostile text costs no more than reading it.

#include <cstddef>
#include <string>
#include <string_view>

namespace snaphound {

// Decoded in place of a numeric reference whose value has 0 as its low 8
// bits: a NUL byte would end the title wherever it is shown or stored.
inline constexpr char ENTITY_SUBSTITUTE = '?';

// Removes tags (each becomes one space; removal stops at the first '<' with
// no end), then decodes character entities: "&#065;"-style numeric
// references, the markup entities and the Latin-1 entities of HTML 3.2
// (without nbsp and sect). Unknown "&...;" references are deleted; decoding
// stops at the first '&' with no ';' anywhere after it.
void decode_html_text(std::string& text);
// LF, TAB and CR become spaces; then each pair of spaces becomes one, so a
// run of n spaces is left with (n + 1) / 2.
void normalise_spaces(std::string& text);
// Removes spaces, CR and LF at both ends (tabs stay).
void trim_text(std::string& text);
// Removes spaces, CR and LF at the end only.
void trim_right(std::string& text);
// The same two on a view: the part of `text` the trim would leave.
std::string_view trimmed_text(std::string_view text);
std::string_view trimmed_right(std::string_view text);
// Position of the first `wanted` outside quoted runs, from `from`; npos if
// none (also when `from` is past the end). A '"' or '\'' run ends at its
// closing quote, CR or LF. `wanted` is tested before the quote characters,
// so asking for '"' finds the first double quote.
std::size_t find_tag_end(std::string_view text, std::size_t from, char wanted);
// Doubles every '%'.
void escape_percent(std::string& text);

}  // namespace snaphound
