#include "page/keyword_query.h"

#include <array>

#include "page/html_text.h"
#include "store/project_settings.h"
#include "support/text.h"

namespace snaphound {
namespace {

struct RewriteRule {
    std::string_view from;
    std::string_view to;
    bool ignore_case;
};

constexpr std::array<RewriteRule, 6> QUERY_RULES{{
    {" AND ", ",+", true},
    {" OR ", ",", true},
    {" NOT ", ",-", true},
    {"+ ", "+", false},
    {"- ", "-", false},
    {",,", ",", false},
}};

bool ends_with(std::string_view text, std::string_view tail, bool ignore_case) {
    if (text.size() < tail.size())
        return false;
    std::string_view end = text.substr(text.size() - tail.size());
    return ignore_case ? starts_with_nocase(end, tail) : end == tail;
}

// Replacing the first occurrence again and again until none is left gives
// the same text as one left-to-right pass that checks, after every byte it
// writes, whether the written text now ends with the pattern: all
// occurrences have the same length, so the first to start is the first to
// end, and the text before the write cursor never holds one. That keeps a
// long query linear instead of quadratic.
std::string apply_rule(std::string_view text, const RewriteRule& rule) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        while (ends_with(out, rule.from, rule.ignore_case)) {
            out.resize(out.size() - rule.from.size());
            out.append(rule.to);
        }
    }
    return out;
}

std::size_t skip_whitespace(std::string_view text, std::size_t at) {
    while (at < text.size() && is_space_char(text[at])) ++at;
    return at;
}

bool keyword_occurs(std::string_view text, std::string_view keyword) {
    return !keyword.empty() && contains_nocase(text, keyword);
}

}  // namespace

std::string rewrite_query(std::string_view query) {
    std::string text(query);
    for (const RewriteRule& rule : QUERY_RULES) text = apply_rule(text, rule);
    return text;
}

void parse_query_text(std::string_view url_field, std::string_view query_field,
                      ProjectSettings& project) {
    // Trimming first keeps " example.com" from becoming "http:// example.com",
    // and a blank field from becoming a start address of just "http://".
    std::string_view address = trimmed_text(url_field);
    if (address.empty() || address.find("://") != std::string_view::npos) {
        project.url = std::string(address);
    } else {
        project.url = "http://" + std::string(address);
    }
    project.keywords = rewrite_query(query_field.substr(0, QUERY_FIELD_MAX));
}

void build_keyword_list(std::string_view keywords, KeywordList& list) {
    list = KeywordList{};
    list.built = true;
    std::size_t at = skip_whitespace(keywords, 0);
    while (list.count < MAX_KEYWORDS) {
        std::size_t comma = keywords.find(',', at);
        std::size_t end = comma == std::string_view::npos ? keywords.size() : comma;
        list.words[list.count++] = std::string(keywords.substr(at, end - at));
        if (comma == std::string_view::npos)
            break;
        at = skip_whitespace(keywords, comma + 1);
    }
}

bool text_is_related(const KeywordList& list, std::string_view text) {
    const std::string* first = list.built ? list.first() : nullptr;
    if (first == nullptr || first->empty())
        return true;
    bool matched = false;
    for (int i = 0; i < list.count; ++i) {
        std::string_view keyword = list.words[i];
        if (!keyword.empty() && keyword[0] == '-' && keyword_occurs(text, keyword.substr(1)))
            return false;
        if (!keyword.empty() && keyword[0] == '+' && !keyword_occurs(text, keyword.substr(1)))
            return false;
        if (keyword_occurs(text, keyword))
            matched = true;
    }
    return matched;
}

}  // namespace snaphound
