#pragma once
// The Find keywords: the comma-separated list kept in `lastfind`, and the
// test the find report applies to each picture's and movie's title and address.

#include <cstddef>
#include <string_view>

namespace snaphound {

struct AppState;

// Longest keyword text kept in `lastfind`.
inline constexpr std::size_t LASTFIND_MAX = 127;
// Keywords taken from `lastfind`; any further ones are ignored.
inline constexpr int FIND_KEYWORDS_MAX = 49;

// Rebuilds FindList from `lastfind`: the texts between commas, in order, each
// without its leading whitespace and otherwise unchanged (a space before a
// comma stays part of its keyword). At most 49 keywords.
void build_find_list(AppState& app);

// True when any keyword of FindList occurs in `text`, letters compared without
// case. False when `lastfind` is empty or the list holds nothing; an empty
// keyword never occurs.
bool matches_find_list(const AppState& app, std::string_view text);

}  // namespace snaphound
