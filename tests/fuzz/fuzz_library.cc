// URL library lines: a library file read into a hunt (every entry whose first
// part is a link line becomes a link) and read as the dialogs' chain. Every
// line the hunt file then holds must parse.

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "shell/app_state.h"
#include "store/project_file.h"
#include "store/url_library.h"

using namespace snaphound;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_directory();
    std::remove("lib.hnt");
    fuzz::write_input_file("lib.lib", fuzz::bytes_of(data, size));
    fuzz::SilentUi ui;
    {
        AppState app(ui);
        app.project_path = "lib.hnt";
        load_library_into_hunt(app);
        fuzz::require(app.counters.links >= 0, "links never negative");
        close_hunt_file(app);
        for (const std::string& entry : read_library_chain("lib.lib"))
            fuzz::require(entry.find('\n') == std::string::npos, "a chain entry is one line");
    }
    std::FILE* file = std::fopen("lib.hnt", "rb");
    if (file == nullptr)
        return 0;
    std::string text;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
    std::fclose(file);
    for (std::size_t at = PROJECT_HEADER_SIZE; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        fuzz::require(end != std::string::npos, "a copied line ends in LF");
        LinkRecord record;
        fuzz::require(parse_link_line(std::string_view(text).substr(at, end - at), record),
                      "a copied library entry parses");
        at = end + 1;
    }
    return 0;
}
