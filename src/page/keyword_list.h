#pragma once
// The keyword query split into its keywords.

#include <array>
#include <string>

namespace snaphound {

inline constexpr int MAX_KEYWORDS = 19;

struct KeywordList {
    bool built = false;  // until the first hunt starts there is no list: every text is related
    std::array<std::string, MAX_KEYWORDS> words;
    int count = 0;
    const std::string* first() const { return count > 0 ? &words[0] : nullptr; }
};

}  // namespace snaphound
