// Project header lines: any lines applied to the settings still give a
// header of exactly its fixed size, and the header settles after one save:
// what a written header reads back as writes the same bytes again. (A value
// ending in CR loses it on the first read-back, as every line end does.)

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "store/project_file.h"
#include "store/project_settings.h"

using namespace snaphound;

namespace {

void apply_lines(std::string_view text, ProjectSettings& settings) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        apply_project_header_line(line, settings);
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProjectSettings settings;
    apply_lines(fuzz::bytes_of(data, size), settings);
    const std::string header = format_project_header(settings);
    fuzz::require(header.size() == PROJECT_HEADER_SIZE, "the header keeps its size");

    ProjectSettings again;
    apply_lines(header, again);
    const std::string settled = format_project_header(again);
    ProjectSettings third;
    apply_lines(settled, third);
    fuzz::require(format_project_header(third) == settled, "a written header settles");
    return 0;
}
