// The link line: whatever a line holds, a parsed record written out again
// reads back, and writing it a second time gives the same bytes.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "links/link_line.h"

using namespace snaphound;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LinkRecord first;
    if (!parse_link_line(fuzz::bytes_of(data, size), first))
        return 0;
    const std::string line = format_link_line(first);
    fuzz::require(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1,
                  "a written line is one line");
    LinkRecord second;
    fuzz::require(parse_link_line(std::string_view(line).substr(0, line.size() - 1), second),
                  "a written line parses");
    fuzz::require(format_link_line(second) == line, "writing again gives the same line");
    return 0;
}
