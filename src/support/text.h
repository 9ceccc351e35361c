#pragma once
// Byte-string routines shared by the subsystems. Texts are 8-bit; letter case
// is folded for ASCII A-Z only.

#include <cstddef>
#include <string>
#include <string_view>

namespace snaphound {

inline constexpr std::size_t npos = std::string_view::npos;

// Inline: the scanners call these for every byte of a page.
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Space, tab, CR, LF, VT, FF.
inline bool is_space_char(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Position of `needle` in `hay` from `from`, letters compared without case; npos if absent.
std::size_t find_nocase(std::string_view hay, std::string_view needle, std::size_t from = 0);
bool contains_nocase(std::string_view hay, std::string_view needle);
bool starts_with_nocase(std::string_view text, std::string_view prefix);

// Replaces the first occurrence of `from` (exact case) by `to`; true when one was replaced.
bool replace_first(std::string& text, std::string_view from, std::string_view to);
// Replaces the first occurrence (any case) repeatedly until none is left. The
// replacement must not recreate the pattern endlessly: callers pass shrinking rules.
void replace_all_repeatedly(std::string& text, std::string_view from, std::string_view to,
                            bool ignore_case);

// Decimal value after optional leading whitespace and sign, stopping at the
// first non-digit; 0 when there is none. Saturates instead of overflowing.
long parse_leading_long(std::string_view text);
int parse_leading_int(std::string_view text);

// printf-style formatting into a std::string. Only literal formats may be
// passed; foreign text is always an argument.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace snaphound
