#include "engine/response_handling.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "engine/hunt_control.h"
#include "engine/hunt_display.h"
#include "links/hunt_file_ops.h"
#include "page/keyword_query.h"
#include "page/link_admission.h"
#include "page/tag_scanner.h"
#include "shell/app_state.h"
#include "shell/vendor_service.h"
#include "support/text.h"

namespace snaphound {

namespace {

// Only the start of the response is taken for its status line.
constexpr std::size_t STATUS_LINE_LENGTH = 80;
// A short answer with an unknown status is an error page; a long one is
// worth scanning.
constexpr std::size_t SHORT_ANSWER = 1024;
constexpr std::string_view HEADER_END = "\r\n\r\n";
constexpr std::string_view LAST_MODIFIED = "Last-Modified:";
// The name, its colon and one blank.
constexpr std::size_t LAST_MODIFIED_SKIP = 15;

bool is_blank_or_line_end(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank_or_line_end(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank_or_line_end(text.back())) text.remove_suffix(1);
    return text;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void fail(AppState& app, int slot, const std::string& status) {
    hound_status(app, slot, status);
    mark_bad(app, slot);
    wake(app);
}

// A redirect's new address is the first "http:" anywhere in the response,
// to the end of its line: servers put it in Location or only in the body.
bool follow_redirect(AppState& app, int slot, std::string_view response) {
    const std::size_t start = find_nocase(response, "http:");
    if (start == npos)
        return false;
    const std::size_t end = response.find('\n', start);
    std::string address(trim_blanks(response.substr(start, end == npos ? npos : end - start)));
    const std::optional<std::string> title = app.slots[static_cast<std::size_t>(slot)].link->title;
    admit_link(app, slot, address, title, KIND_PAGE, STATUS_MOVED, 0, 0);
    mark_bad(app, slot);
    wake(app);
    return true;
}

// Error answers: true when the response was one and the link is marked bad.
bool judge_error_answer(AppState& app, int slot, std::string_view status_line,
                        std::size_t received) {
    LinkRecord& link = *app.slots[static_cast<std::size_t>(slot)].link;
    if (contains(status_line, "400 ")) {
        fail(app, slot, "Bad Request");
        return true;
    }
    if (contains(status_line, "404 ")) {
        link.status |= STATUS_NOT_FOUND;
        fail(app, slot, "File not found");
        return true;
    }
    if (contains(status_line, "403 ")) {
        link.status |= STATUS_BAD;
        fail(app, slot, "Forbidden Territory");
        return true;
    }
    const bool known = contains_nocase(status_line, "200 ") ||
                       contains_nocase(status_line, "302 ") || contains_nocase(status_line, "301");
    if (!known && received < SHORT_ANSWER) {
        const std::string line(status_line);
        fail(app, slot, format_text("Request Error (%.30s)", line.c_str()));
        return true;
    }
    return false;
}

// True when handling ends here (a message-service reply frees the Hound at
// once); false when the ending still follows.
bool hand_to_vendor_service(AppState& app, int slot, std::string_view response) {
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    const LinkRecord& link = *hound.link;
    if (link.kind & KIND_INDEX) {
        if (save_upgrade_file(app, link.url, response) && contains(link.url, ".idx")) {
            app.settings.upgrade = app.settings.upgradenew;
            load_snippets(app);
        }
        return false;
    }
    if (!is_vendor_reply_address(app, link.url))
        return false;
    process_vendor_reply(app, response);
    hound.state = HoundState::Idle;
    return true;
}

void note_page_facts(AppState& app, std::string_view response, std::size_t received) {
    const std::size_t header_end = response.find(HEADER_END);
    app.last_content_size =
        static_cast<long>(header_end == npos ? received : received - header_end);
    app.last_modified.clear();
    const std::string_view header = response.substr(0, header_end);
    const std::size_t name = header.find(LAST_MODIFIED);
    if (name == npos)
        return;
    const std::size_t value = std::min(name + LAST_MODIFIED_SKIP, header.size());
    const std::size_t end = header.find('\r', value);
    app.last_modified = std::string(header.substr(value, end == npos ? npos : end - value));
}

bool is_counted(const LinkRecord& link) {
    return !(link.kind & (KIND_SEED | KIND_SERVICE | KIND_RESERVED));
}

void finish(AppState& app, int slot, bool related) {
    const LinkRecord& link = *app.slots[static_cast<std::size_t>(slot)].link;
    if (related && is_counted(link)) {
        ++app.counters.pagesVisited;
        refresh_counters(app);
    }
    rewrite_link_line(app, link);
    close_slot(app, slot);
    wake(app);
}

}  // namespace

bool handle_response(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return false;
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    if (!hound.link) {
        // Nothing to judge or mark: just free the Hound.
        close_slot(app, slot);
        wake(app);
        return false;
    }
    LinkRecord& link = *hound.link;
    if (link.kind & KIND_MEDIA)
        return false;
    link.status |= STATUS_VISITED;
    hound.state = HoundState::Busy;
    if (hound.buffer.empty()) {
        mark_bad(app, slot);
        wake(app);
        return false;
    }

    const std::size_t received = std::min(hound.received, hound.buffer.size());
    std::string_view response(hound.buffer.data(), received);
    // The response is text from here on: it ends at its first NUL for every reader.
    response = response.substr(0, response.find('\0'));
    const std::string_view status_line = response.substr(0, STATUS_LINE_LENGTH);

    const bool redirect =
        contains_nocase(status_line, "302") || contains_nocase(status_line, "301");
    // A link reached through a redirect is not followed on again.
    if (redirect && !(link.status & STATUS_MOVED)) {
        hound_status(app, slot, "Document Moved");
        if (follow_redirect(app, slot, response))
            return false;
    }
    if (judge_error_answer(app, slot, status_line, received))
        return false;

    if (link.kind & KIND_SERVICE) {
        if (hand_to_vendor_service(app, slot, response))
            return false;
        finish(app, slot, false);
        return false;
    }

    if (!(link.kind & KIND_RESERVED) && !text_is_related(app.keyword_list, response) &&
        !text_is_related(app.keyword_list, link.title)) {
        link.status |= STATUS_UNRELATED;
        hound.state = HoundState::Idle;
        hound_status(app, slot, format_text("Unrelated Page (%s)", link.url.c_str()));
        if (is_counted(link))
            ++app.counters.unrelated;
        finish(app, slot, false);
        return false;
    }

    hound_status(app, slot, format_text("Hound %i Hunting...", slot + 1));
    note_page_facts(app, response, received);
    scan_page(app, slot, response);
    finish(app, slot, true);
    return true;
}

}  // namespace snaphound
