// Settings lines: any lines applied, written out and read again give the
// same file, so a damaged "shound.ini" settles after one save.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "store/global_settings.h"
#include "store/project_settings.h"
#include "store/settings_file.h"

using namespace snaphound;

namespace {

// Splits the text at LF and takes a last line without LF as well. Trailing blanks and CR are cut
// off each line before it is applied.
void apply_lines(std::string_view text, GlobalSettings& global, ProjectSettings& project) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        apply_settings_line(line, global, project);
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GlobalSettings global;
    ProjectSettings project;
    apply_lines(fuzz::bytes_of(data, size), global, project);
    // Whatever the input says, packcount must stay between 1 and 20.
    fuzz::require(global.packcount >= 1 && global.packcount <= 20, "packcount stays 1-20");
    const std::string written = format_settings(global, project);

    GlobalSettings global_again;
    ProjectSettings project_again;
    // The written settings are applied to new objects and must write the same bytes again, so one
    // save makes a damaged file settle.
    apply_lines(written, global_again, project_again);
    fuzz::require(format_settings(global_again, project_again) == written,
                  "written settings read back");
    return 0;
}
