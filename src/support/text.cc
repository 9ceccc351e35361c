/*
 * Case-folding search, replacement, saturating number parsing and printf-style formatting over
 * byte strings. find_nocase is the core: contains_nocase and the case-insensitive mode of
 * replace_all_repeatedly go through it. Letters fold through ascii_lower, so only A-Z change.
 */
#include "support/text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace snaphound {

std::size_t find_nocase(std::string_view hay, std::string_view needle, std::size_t from) {
    // An empty needle matches at `from` itself, even when `from` equals hay.size(); only a start
    // past the end gives npos.
    if (needle.empty()) return from <= hay.size() ? from : npos;
    if (hay.size() < needle.size()) return npos;
    const char first = ascii_lower(needle[0]);
    // last is the final start index where the needle still fits, so hay[i + k] never runs past the
    // end; hay of 10 bytes and needle of 3 give starts 0 to 7, and a `from` past last skips the
    // loop and returns npos.
    const std::size_t last = hay.size() - needle.size();
    for (std::size_t i = from; i <= last; ++i) {
        if (ascii_lower(hay[i]) != first) continue;
        // The rest is compared only after the first letter matched; k reaching needle.size() means
        // every byte matched.
        std::size_t k = 1;
        while (k < needle.size() && ascii_lower(hay[i + k]) == ascii_lower(needle[k])) ++k;
        if (k == needle.size()) return i;
    }
    return npos;
}

bool contains_nocase(std::string_view hay, std::string_view needle) {
    return find_nocase(hay, needle) != npos;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii_lower(text[i]) != ascii_lower(prefix[i])) return false;
    return true;
}

bool replace_first(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

void replace_all_repeatedly(std::string& text, std::string_view from, std::string_view to,
                            bool ignore_case) {
    // An empty pattern would match at position 0 on every pass and never end, so it is refused.
    if (from.empty()) return;
    for (;;) {
        // Each pass searches from the start again, so text made by a replacement is searched too:
        // "aaab" with "ab" to "b" goes aaab, aab, ab, b.
        std::size_t at = ignore_case ? find_nocase(text, from) : text.find(from);
        if (at == npos) return;
        text.replace(at, from.size(), to);
    }
}

long parse_leading_long(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space_char(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // The test runs before multiplying, so value * 10 + digit never exceeds LONG_MAX; on
        // overflow the value sticks at LONG_MAX and later digits are ignored, giving -LONG_MAX for
        // a negative sign.
        if (value > (LONG_MAX - digit) / 10) {
            value = LONG_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int parse_leading_int(std::string_view text) {
    long v = parse_leading_long(text);
    if (v > INT_MAX) return INT_MAX;
    // The clamp is symmetric like parse_leading_long's, so -INT_MAX is the lowest result rather
    // than INT_MIN.
    if (v < -INT_MAX) return -INT_MAX;
    return static_cast<int>(v);
}

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // A first pass into a null buffer only measures; the copy `again` is needed because this pass
    // uses up `args`.
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<std::size_t>(length));
        // size() + 1 leaves room for the terminator vsnprintf writes, which std::string keeps past
        // size(); a zero or failing length leaves `out` empty.
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

}  // namespace snaphound
