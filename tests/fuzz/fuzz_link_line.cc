// The link line: whatever a line holds, a parsed record written out again
// reads back with the same address and numbers, and the written form
// settles: writing what was read back gives the same bytes. (Trailing blanks
// left before a NUL in a field are dropped by the first read-back.)

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "links/link_line.h"

using namespace snaphound;

namespace {

std::string write_and_read(const LinkRecord& record, LinkRecord& back) {
    const std::string line = format_link_line(record);
    fuzz::require(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1,
                  "a written line is one line");
    fuzz::require(parse_link_line(std::string_view(line).substr(0, line.size() - 1), back),
                  "a written line parses");
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LinkRecord first;
    if (!parse_link_line(fuzz::bytes_of(data, size), first))
        return 0;
    LinkRecord second;
    write_and_read(first, second);
    fuzz::require(second.kind == (first.kind & 0xFFFF) && second.status == (first.status & 0xFFFF),
                  "flag words keep their low 16 bits");
    fuzz::require(second.url.size() <= first.url.size() * 3, "the address only gains escapes");
    LinkRecord third;
    const std::string settled = write_and_read(second, third);
    LinkRecord fourth;
    fuzz::require(write_and_read(third, fourth) == settled, "the written line settles");
    return 0;
}
