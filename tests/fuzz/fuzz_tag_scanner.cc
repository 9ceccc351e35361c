// The tag scanner with link admission: one received page, scanned as a
// related page of a Hound, every found link admitted into a fresh project.
// Afterwards every line of the project's body must read back as a link line.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "page/keyword_query.h"
#include "page/tag_scanner.h"
#include "shell/app_state.h"
#include "store/project_file.h"

using namespace snaphound;

namespace {

constexpr const char* PROJECT = "scan.hnt";

// The first byte picks the hunt options, so the fuzzer reaches every branch
// of admission (pictures, movies, verify queue, site limit, recursion).
void choose_options(std::uint8_t bits, ProjectSettings& project) {
    project.pic = bits & 1;
    project.movie = (bits >> 1) & 1;
    project.verify = (bits >> 2) & 1;
    project.download = (bits >> 3) & 1;
    project.limit = (bits >> 4) & 1;
    project.recurse = (bits >> 5) & 1;
    project.search = 0;
}

void check_body_lines(const std::string& text) {
    std::size_t at = PROJECT_HEADER_SIZE;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        fuzz::require(end != std::string::npos, "an appended line ends in LF");
        LinkRecord record;
        fuzz::require(parse_link_line(std::string_view(text).substr(at, end - at), record),
                      "every appended line parses");
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_directory();
    if (size < 1)
        return 0;
    fuzz::SilentUi ui;
    {
        AppState app(ui);
        app.project_path = PROJECT;
        std::remove(PROJECT);
        choose_options(data[0], app.project);
        app.project.url = "http://127.0.0.1:8000/site/";
        build_keyword_list("boat", app.keyword_list);
        if (!open_hunt_file(app))
            std::abort();
        auto link = std::make_unique<LinkRecord>();
        link->url = "http://127.0.0.1:8000/site/dir/page.htm";
        link->title = "Boats";
        link->source = NO_SOURCE;
        link->kind = KIND_PAGE;
        app.slots[0].link = std::move(link);
        scan_page(app, 0, fuzz::bytes_of(data + 1, size - 1));
        close_hunt_file(app);
    }
    std::FILE* file = std::fopen(PROJECT, "rb");
    std::string text;
    char block[4096];
    std::size_t n;
    while (file != nullptr && (n = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, n);
    if (file != nullptr)
        std::fclose(file);
    check_body_lines(text);
    return 0;
}
