#include "links/exclude_list.h"

#include "support/text.h"

namespace snaphound {

namespace {

// Room for an address as the hunt records it and for a typical entry; longer
// texts take the slower letter-by-letter comparison.
constexpr std::size_t LOWERED_MAX = 512;

// `text` in lower case in `buffer`; false when it does not fit.
bool lower_into(std::string_view text, char (&buffer)[LOWERED_MAX], std::string_view& lowered) {
    if (text.size() > LOWERED_MAX)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = ascii_lower(text[i]);
    lowered = std::string_view(buffer, text.size());
    return true;
}

}  // namespace

bool is_excluded(std::string_view exclude_list, std::string_view address) {
    // Every link of every page meets every entry: lowering the address once
    // lets each entry be found with a plain byte search.
    char address_buffer[LOWERED_MAX];
    char entry_buffer[LOWERED_MAX];
    std::string_view lowered_address;
    const bool address_lowered = lower_into(address, address_buffer, lowered_address);
    std::size_t at = 0;
    while (at <= exclude_list.size()) {
        std::size_t comma = exclude_list.find(',', at);
        std::size_t end = comma == std::string_view::npos ? exclude_list.size() : comma;
        std::string_view entry = exclude_list.substr(at, end - at);
        // An empty entry (",,", a trailing ',') would match every address.
        if (!entry.empty()) {
            std::string_view lowered_entry;
            const bool found =
                address_lowered && lower_into(entry, entry_buffer, lowered_entry)
                    ? lowered_address.find(lowered_entry) != std::string_view::npos
                    : contains_nocase(address, entry);
            if (found)
                return true;
        }
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
    return false;
}

std::string exclude_list_to_lines(std::string_view exclude_list) {
    std::string_view shown = exclude_list.substr(0, EXCLUDE_DIALOG_SHOWN);
    std::string lines;
    lines.reserve(shown.size() + shown.size() / 4);
    for (char c : shown) {
        if (c == ',') {
            lines += "\r\n";
        } else {
            lines.push_back(c);
        }
    }
    return lines;
}

std::string exclude_list_from_lines(std::string_view field_text) {
    // The limit counts what the list keeps, not the CRs of the line breaks:
    // a list shown by exclude_list_to_lines comes back whole, even though its
    // line-broken form is longer than the limit.
    std::string list;
    for (char c : field_text) {
        if (list.size() >= EXCLUDE_DIALOG_TAKEN)
            break;
        if (c == '\n') {
            list.push_back(',');
        } else if (c != '\r') {
            list.push_back(c);
        }
    }
    return list;
}

}  // namespace snaphound
