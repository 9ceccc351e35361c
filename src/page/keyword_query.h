#pragma once
// The keyword query: the typed query rewritten into its comma form, split into
// keywords, and the relevance test of a text.

#include <string>
#include <string_view>

#include "page/keyword_list.h"

namespace snaphound {

struct AppState;
struct ProjectSettings;

// The address field becomes `url` ("http://" put in front when it holds no
// "://"; trimmed), the query field becomes `keywords` in comma form.
void parse_query_text(std::string_view url_field, std::string_view query_field,
                      ProjectSettings& project);
// Just the six rewriting rules of the query.
std::string rewrite_query(std::string_view query);
// Rebuilds the list from the stored query (at most 19 keywords).
void build_keyword_list(std::string_view keywords, KeywordList& list);
// True when the text satisfies the query (+ requirements, - vetoes, one
// unsigned match needed); an absent list or empty first keyword accepts all.
bool text_is_related(const KeywordList& list, std::string_view text);

}  // namespace snaphound
