// Response handling of a whole received buffer: status line, redirects,
// error answers, relevance, the page facts and the page scan, for a page
// link, a redirect target and a service fetch. The link's line must still
// parse afterwards.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/response_handling.h"
#include "fuzz/fuzz_support.h"
#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "page/keyword_query.h"
#include "shell/app_state.h"

using namespace snaphound;

namespace {

// The hunt file is removed before each input, so every run starts from an empty file in the
// scratch directory.
constexpr const char* PROJECT = "resp.hnt";
constexpr int SLOT = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_directory();
    // The first byte picks the case, so an empty input has nothing to run.
    if (size < 1)
        return 0;
    // The low two bits pick the link. A value of 2 means a service fetch from the vendor message
    // address, 1 means a page marked moved (a redirect target), and 0 or 3 mean a plain page. Bit
    // 2 sets verify.
    const std::uint8_t choice = data[0];
    const std::string_view response = fuzz::bytes_of(data + 1, size - 1);
    std::remove(PROJECT);
    fuzz::SilentUi ui;
    AppState app(ui);
    app.project_path = PROJECT;
    app.project.search = 0;
    app.project.verify = (choice >> 2) & 1;
    app.settings.vendor_message_url = "http://127.0.0.1:9/cgi-bin/news";
    build_keyword_list("boat", app.keyword_list);
    if (!open_hunt_file(app))
        std::abort();

    auto link = std::make_unique<LinkRecord>();
    link->url = (choice & 3) == 2 ? "http://127.0.0.1:9/cgi-bin/news?v=104"
                                  : "http://127.0.0.1:8000/boats/index.htm";
    link->title = "Harbour";
    link->source = NO_SOURCE;
    link->kind = (choice & 3) == 2 ? KIND_SERVICE : KIND_PAGE;
    link->status = (choice & 3) == 1 ? STATUS_MOVED : 0;
    // Only page links get a line in the hunt file. Its offset is what the final check reads back.
    if (!(link->kind & KIND_SERVICE))
        link->offset = append_link_line(app, *link);
    const std::int64_t offset = link->offset;

    HoundSlot& hound = app.slots[SLOT];
    hound.link = std::move(link);
    // The buffer is zero-filled and 300 bytes longer than the response, with received set to the
    // response length.
    hound.buffer.assign(response.size() + 300, '\0');
    std::copy(response.begin(), response.end(), hound.buffer.begin());
    hound.received = response.size();
    hound.state = HoundState::Receiving;

    handle_response(app, SLOT);
    // The slot must be left Idle whatever the response held.
    fuzz::require(app.slots[SLOT].state == HoundState::Idle, "the slot is left free");
    close_hunt_file(app);

    // The link's line is read back at its offset, and with its LF removed it must still parse as a
    // link line.
    if (offset > 0) {
        std::FILE* file = std::fopen(PROJECT, "rb");
        char line[2200] = {};
        fuzz::require(file != nullptr && std::fseek(file, offset, SEEK_SET) == 0 &&
                          std::fgets(line, sizeof line, file) != nullptr,
                      "the link's line is still there");
        std::fclose(file);
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        LinkRecord record;
        fuzz::require(parse_link_line(text, record), "the rewritten line parses");
    }
    return 0;
}
