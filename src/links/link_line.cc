/*
 * Writes and reads link lines: a title padded to 50 characters, then markers <1> to <6> before
 * url, kind, status, width, height and source, and a final LF. format_link_line rewrites line
 * breaks and marker-like text so that parse_link_line, which finds the markers in order, reads the
 * same fields back. Numbers are masked or clamped to at most five digits on writing and clamped to
 * the record's ranges on reading.
 */
#include "links/link_line.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "support/text.h"

namespace snaphound {

namespace {

constexpr std::size_t TITLE_WIDTH = 50;
constexpr std::int32_t FIELD_MAX = 99999;          // the largest number five characters hold
constexpr std::uint32_t FLAG_FIELD_MASK = 0xFFFF;  // every defined bit, and never six digits

bool is_line_padding(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

std::string_view trim_padding_end(std::string_view text) {
    while (!text.empty() && is_line_padding(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trim_padding(std::string_view text) {
    while (!text.empty() && is_line_padding(text.front())) text.remove_prefix(1);
    return trim_padding_end(text);
}

// Texts end at a NUL, as they would for any reader that takes them as C texts.
std::string_view up_to_nul(const std::string& text) {
    // find gives npos when there is no NUL, and substr(0, npos) keeps the whole text.
    return std::string_view(text).substr(0, text.find('\0'));
}

// An LF or CR inside a field would split the line, and a marker inside the
// field that precedes it would shift every later field; both are rewritten so
// that the line always reads back as the same fields.
void append_title(std::string& line, std::string_view title) {
    const std::size_t start = line.size();
    line.append(title.substr(0, TITLE_WIDTH));
    for (std::size_t i = start; i < line.size(); ++i)
        if (line[i] == '\r' || line[i] == '\n')
            line[i] = ' ';
    // Each "<1>" becomes "(1)", so "a<1>b" reads back as title "a(1)b"; the search resumes past
    // the three rewritten characters.
    for (std::size_t at = line.find("<1>", start); at != npos; at = line.find("<1>", at + 3)) {
        line[at] = '(';
        line[at + 2] = ')';
    }
    // Cutting to 50 and replacing in place keep the title at most 50 long, so the padding count
    // never underflows.
    line.append(TITLE_WIDTH - (line.size() - start), ' ');
}

void append_address(std::string& line, std::string_view text, bool before_kind) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            line.append("%0D");
        } else if (c == '\n') {
            line.append("%0A");
        } else if (before_kind && text.compare(i, 3, "<2>") == 0) {
            line.append("%3C");
        } else {
            line.push_back(c);
        }
    }
}

// "%5i": right-aligned in five characters; the callers keep values in range.
void append_number(std::string& line, std::uint32_t value) {
    char digits[16];
    int n = 0;
    // do-while writes one digit for zero, giving "    0".
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = n; pad < 5; ++pad) line.push_back(' ');
    while (n > 0) line.push_back(digits[--n]);
}

std::uint32_t size_field(std::int32_t value) {
    // For example, a width of -5 is written "    0" and 123456 as "99999".
    return static_cast<std::uint32_t>(std::clamp(value, std::int32_t{0}, FIELD_MAX));
}

// Negative parsed values become 0, and values beyond 32 bits become the largest uint32.
std::uint32_t flag_word(long value) {
    if (value < 0)
        return 0;
    if (static_cast<unsigned long>(value) > std::numeric_limits<std::uint32_t>::max())
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

std::int32_t size_value(long value) {
    return static_cast<std::int32_t>(std::clamp<long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool parse_link_line(std::string_view line, LinkRecord& out) {
    static constexpr const char* MARKERS[6] = {"<1>", "<2>", "<3>", "<4>", "<5>", "<6>"};
    std::size_t at[6];
    std::size_t from = 0;
    // Each marker is searched for only after the previous one, so a line missing any marker is
    // refused and `out` is left untouched.
    for (int m = 0; m < 6; ++m) {
        at[m] = line.find(MARKERS[m], from);
        if (at[m] == npos)
            return false;
        from = at[m] + 3;
    }
    auto between = [&](int m) { return line.substr(at[m] + 3, at[m + 1] - at[m] - 3); };

    // Only the title is trimmed at both ends; the source keeps leading spaces, and the url is
    // taken exactly, with escapes such as %0D left as written.
    out.title = trim_padding(line.substr(0, at[0]));
    out.url = between(0);
    out.kind = flag_word(parse_leading_long(between(1)));
    out.status = flag_word(parse_leading_long(between(2)));
    out.width = size_value(parse_leading_long(between(3)));
    out.height = size_value(parse_leading_long(between(4)));
    out.source = trim_padding_end(line.substr(at[5] + 3));
    return true;
}

std::string format_link_line(const LinkRecord& record) {
    const std::string_view url = up_to_nul(record.url);
    const std::string_view source = up_to_nul(record.source);
    std::string line;
    line.reserve(TITLE_WIDTH + url.size() + source.size() + 48);
    append_title(line, up_to_nul(record.title));
    line.append("<1>");
    append_address(line, url, true);
    line.append("<2>");
    append_number(line, record.kind & FLAG_FIELD_MASK);
    line.append("<3>");
    append_number(line, record.status & FLAG_FIELD_MASK);
    line.append("<4>");
    append_number(line, size_field(record.width));
    line.append("<5>");
    append_number(line, size_field(record.height));
    line.append("<6>");
    append_address(line, source, false);
    line.push_back('\n');
    return line;
}

}  // namespace snaphound
