// Entity decoding and the text clean-up routines: each works in place and
// never makes the text longer; find_tag_end lands on the character asked for.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "page/html_text.h"

using namespace snaphound;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(fuzz::bytes_of(data, size));

    std::string text = input;
    decode_html_text(text);
    fuzz::require(text.size() <= input.size(), "decoding never lengthens");
    normalise_spaces(text);
    trim_text(text);
    fuzz::require(text.size() <= input.size(), "clean-up never lengthens");

    for (const char wanted : {'>', '"', '\''}) {
        for (std::size_t from = 0; from <= input.size() && from < 4; ++from) {
            const std::size_t at = find_tag_end(input, from, wanted);
            fuzz::require(
                at == std::string::npos || (at >= from && at < input.size() && input[at] == wanted),
                "find_tag_end lands on the wanted character");
        }
    }

    std::string escaped = input;
    escape_percent(escaped);
    fuzz::require(escaped.size() >= input.size(), "escape_percent only adds");
    return 0;
}
