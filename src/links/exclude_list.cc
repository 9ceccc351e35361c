#include "links/exclude_list.h"

#include "support/text.h"

namespace snaphound {

bool is_excluded(std::string_view exclude_list, std::string_view address) {
    std::size_t at = 0;
    while (at <= exclude_list.size()) {
        std::size_t comma = exclude_list.find(',', at);
        std::size_t end = comma == std::string_view::npos ? exclude_list.size() : comma;
        std::string_view entry = exclude_list.substr(at, end - at);
        // An empty entry (",,", a trailing ',') would match every address.
        if (!entry.empty() && contains_nocase(address, entry))
            return true;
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
