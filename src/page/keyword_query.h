#pragma once
// The keyword query: the typed query rewritten into its comma form, split into
// keywords, and the relevance test of a text.

#include <cstddef>
#include <string>
#include <string_view>

#include "page/keyword_list.h"

namespace snaphound {

struct AppState;
struct ProjectSettings;

// The longest query the main window's field hands over.
inline constexpr std::size_t QUERY_FIELD_MAX = 4095;

// The address field becomes `url`: trimmed of spaces, CR and LF, with
// "http://" put in front when it holds no "://" (an address field that is
// empty after trimming stays empty). The query field (its first
// QUERY_FIELD_MAX characters) becomes `keywords` in comma form.
void parse_query_text(std::string_view url_field, std::string_view query_field,
                      ProjectSettings& project);
// Just the six rewriting rules of the query: " AND " -> ",+", " OR " -> ",",
// " NOT " -> ",-" (any case), then "+ " -> "+", "- " -> "-", ",," -> ",".
// Each rule is applied until none is left before the next starts. Linear.
std::string rewrite_query(std::string_view query);
// Rebuilds the list from the stored query (at most 19 keywords; leading
// whitespace of each keyword dropped, the rest kept) and marks it built.
void build_keyword_list(std::string_view keywords, KeywordList& list);
// True when the text satisfies the query (+ requirements, - vetoes, one
// unsigned match needed); an absent list or empty first keyword accepts all.
// Containment ignores ASCII letter case and word boundaries; an empty keyword
// never occurs.
bool text_is_related(const KeywordList& list, std::string_view text);

}  // namespace snaphound
