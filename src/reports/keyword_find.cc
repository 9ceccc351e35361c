/*
 * Splits the comma-separated Find text into the keyword array and tests texts against it.
 * matches_find_list reads only the built array and find_count, so build_find_list must run again
 * whenever `lastfind` changes.
 */
#include "reports/keyword_find.h"

#include "shell/app_state.h"
#include "support/text.h"

namespace snaphound {

void build_find_list(AppState& app) {
    // Every slot is cleared, not just the first find_count, so keywords from an earlier, longer
    // list cannot linger.
    for (std::string& keyword : app.find_list) keyword.clear();
    app.find_count = 0;

    const std::string_view text = app.settings.lastfind;
    std::size_t at = 0;
    while (app.find_count < FIND_KEYWORDS_MAX) {
        while (at < text.size() && is_space_char(text[at])) ++at;
        if (at >= text.size())
            break;
        // Example: "a,,b" gives "a", "" and "b". A trailing "a," gives just "a", because only
        // blanks remain after the comma.
        const std::size_t comma = text.find(',', at);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        app.find_list[static_cast<std::size_t>(app.find_count++)] = text.substr(at, end - at);
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
}

bool matches_find_list(const AppState& app, std::string_view text) {
    if (app.settings.lastfind.empty())
        return false;
    for (int i = 0; i < app.find_count && i < FIND_KEYWORDS_MAX; ++i) {
        const std::string& keyword = app.find_list[static_cast<std::size_t>(i)];
        if (!keyword.empty() && contains_nocase(text, keyword))
            return true;
    }
    return false;
}

}  // namespace snaphound
