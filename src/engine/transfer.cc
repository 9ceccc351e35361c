#include "engine/transfer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/connection.h"
#include "engine/hunt_control.h"
#include "engine/hunt_display.h"
#include "engine/picture_check.h"
#include "engine/picture_saving.h"
#include "engine/response_handling.h"
#include "links/scheduler.h"
#include "links/url_parts.h"
#include "shell/app_state.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr std::size_t GROWTH_STEP = 2048;
constexpr std::size_t GROWTH_MARGIN = 300;
// Without a header end in this many bytes the response is examined from its start.
constexpr std::size_t HEADER_SEARCH_LIMIT = 2048;
constexpr std::size_t BINARY_CHECK_WINDOW = 160;
constexpr std::string_view HEADER_END = "\r\n\r\n";

HoundSlot& slot_at(AppState& app, int slot) {
    return app.slots[static_cast<std::size_t>(slot)];
}

// Lowers the depth again on every way out of a step.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

// A link whose transfer ended or failed: the slot is free for the next one.
void free_slot(AppState& app, int slot) {
    close_slot(app, slot);
    wake(app);
}

// ---- Idle ----

void idle_step(AppState& app, int slot) {
    HoundSlot& hound = slot_at(app, slot);
    hound.buffer = {};
    hound.received = 0;
    if (!choose_next_link(app, slot)) {
        check_end_of_hunt(app);
        return;
    }
    close_slot(app, slot);
    int error = 0;
    const int socket = app.platform->create_socket(error);
    if (socket == 0) {
        hound_status(app, slot, "Unable to get socket (waiting)");
        return;
    }
    hound.socket = socket;
    hound.state = HoundState::Busy;
    start_lookup(app, slot);
}

// ---- Connected ----

std::string sending_status(const AppState& app, const LinkRecord& link) {
    if ((link.status & STATUS_MOVED) != 0)
        return format_text("Document Moved to %s", link.url.c_str());
    if ((link.kind & KIND_SERVICE) != 0)
        return "Checking For Upgrades";
    if ((link.kind & KIND_SEED) != 0)
        return "Searching for Threads";
    if ((link.kind & KIND_PICTURE) == 0)
        return format_text("Connecting to %s", link.url.c_str());
    if (downloading(app))
        return format_text("Downloading %s", link.title.c_str());
    return format_text("Verifying %s", link.title.c_str());
}

void connected_step(AppState& app, int slot) {
    HoundSlot& hound = slot_at(app, slot);
    if (!hound.link)
        return;
    const LinkRecord& link = *hound.link;
    const std::string request = compose_request(link, app.settings.proxy);
    hound_status(app, slot, "Requesting Object Header");
    const int watched = app.platform->watch_readable(hound.socket);
    if (watched != 0) {
        // The slot stays Connected: the time-out tick retries or abandons it.
        hound_status(app, slot, format_text("Winsock Error %i", watched));
        return;
    }
    const IoResult sent = app.platform->send_all(hound.socket, request);
    if (sent.failed() || sent.count <= 0) {
        hound_status(app, slot, format_text("Request send Failed (%li)", sent.count));
        hound.state = HoundState::Idle;
        app.platform->unwatch(hound.socket);
        return;
    }
    hound_status(app, slot, sending_status(app, link));
}

// ---- Receiving ----

// Grows the logical capacity by 2048 bytes whenever fewer than 300 would be
// left free. The storage underneath grows geometrically (next_buffer_capacity),
// so a long download costs linear time. New bytes are zero.
bool make_room(HoundSlot& hound) {
    if (hound.received + GROWTH_MARGIN <= hound.buffer.size())
        return true;
    const std::size_t wanted = hound.buffer.size() + GROWTH_STEP;
    try {
        if (wanted > hound.buffer.capacity())
            hound.buffer.reserve(next_buffer_capacity(hound.buffer.capacity(), wanted));
        hound.buffer.resize(wanted);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool is_plain_text_byte(unsigned char c) {
    return (c >= 32 && c <= 126) || (c >= 9 && c <= 13);
}

// The data as a NUL-terminated text would read it: up to the first zero byte.
std::string_view as_text(const HoundSlot& hound, std::size_t from, std::size_t end) {
    std::string_view data(hound.buffer.data() + from, end - from);
    return data.substr(0, data.find('\0'));
}

// True when a page link turns out to carry binary data. `end` is where the
// bytes that have arrived end, `before` how many were there before this read.
bool looks_binary(HoundSlot& hound, std::size_t before, std::size_t end) {
    LinkRecord& link = *hound.link;
    const std::size_t header_end = as_text(hound, 0, end).find(HEADER_END);
    if (header_end == npos && before <= HEADER_SEARCH_LIMIT)
        return false;
    link.kind |= KIND_HEADER_SEEN;
    const std::size_t start = header_end == npos ? 0 : header_end;
    if (contains_nocase(as_text(hound, start, end), "<HTML>"))
        return false;
    const std::size_t window = std::min(BINARY_CHECK_WINDOW, end - start);
    for (std::size_t i = start; i < start + window; ++i)
        if (!is_plain_text_byte(static_cast<unsigned char>(hound.buffer[i])))
            return true;
    return false;
}

bool wants_verification(const AppState& app, const HoundSlot& hound) {
    const LinkRecord& link = *hound.link;
    const bool wanted =
        app.project.verify != 0 || app.hunt_mode != HuntMode::Hunt || app.project.download != 0;
    return wanted && (link.kind & KIND_PICTURE) != 0 && (link.kind & KIND_VERIFIED) == 0 &&
           hound.received >= 1;
}

// The bytes read so far failed to become a whole response.
void read_failed(AppState& app, int slot) {
    HoundSlot& hound = slot_at(app, slot);
    if (hound.received == 0) {
        free_slot(app, slot);
        return;
    }
    // A picture cut short is never saved or judged: its bytes are not the picture.
    if ((hound.link->kind & KIND_MEDIA) != 0) {
        free_slot(app, slot);
        return;
    }
    handle_response(app, slot);
}

void end_of_transfer(AppState& app, int slot) {
    HoundSlot& hound = slot_at(app, slot);
    const LinkRecord& link = *hound.link;
    if (hound.received == 0) {
        // The server closed without a word: the link stays as it was.
        free_slot(app, slot);
        return;
    }
    if ((link.kind & KIND_MEDIA) != 0) {
        if (downloading(app) && link.width >= app.project.maxx && link.height >= app.project.maxy) {
            save_picture(app, slot);
        }
        free_slot(app, slot);
        return;
    }
    hound_status(app, slot,
                 format_text("Transferred %li Bytes", static_cast<long>(hound.received)));
    handle_response(app, slot);
}

void receiving_step(AppState& app, int slot) {
    HoundSlot& hound = slot_at(app, slot);
    if (!hound.link)
        return;
    if (hound.received + READ_PIECE > MAX_RESPONSE_BYTES) {
        hound_status(
            app, slot,
            format_text("Response Too Large (%li Bytes)", static_cast<long>(hound.received)));
        read_failed(app, slot);
        return;
    }
    if (!make_room(hound)) {
        hound_status(app, slot, "Out of Memory");
        return;
    }
    char chunk[READ_PIECE];
    const IoResult read = app.platform->receive(hound.socket, chunk, sizeof chunk);
    if (read.failed()) {
        if (read.error == ERROR_WOULD_BLOCK)
            return;
        hound_status(app, slot, format_text("Winsock Error (%i)", read.error));
        read_failed(app, slot);
        return;
    }
    const std::size_t n =
        read.count > 0 ? std::min(static_cast<std::size_t>(read.count), sizeof chunk) : 0;
    hound.ticks = 0;
    LinkRecord& link = *hound.link;
    link.status &= ~STATUS_TIMED_OUT;
    if (n > 0) {
        std::memcpy(hound.buffer.data() + hound.received, chunk, n);
        if ((link.kind & (KIND_MEDIA | KIND_HEADER_SEEN | KIND_INDEX)) == 0 &&
            looks_binary(hound, hound.received, hound.received + n)) {
            // Not a page after all: dropped without a word, its line untouched.
            // The bytes behind `received` must read as zero again.
            std::fill_n(hound.buffer.begin() + static_cast<std::ptrdiff_t>(hound.received), n,
                        '\0');
            close_slot(app, slot);
            ++app.counters.binarySkipped;
            refresh_counters(app);
            return;
        }
        hound.received += n;
        app.counters.totalBytes += static_cast<std::int64_t>(n);
        refresh_counters(app);
    }
    if (wants_verification(app, hound) && picture_check(app, slot) == PictureCheck::Ended)
        return;
    // The picture check may have closed the slot without ending the transfer.
    if (hound.socket == 0 || !hound.link)
        return;
    const bool media_download = downloading(app) && (link.kind & KIND_MEDIA) != 0;
    const bool page_cut = hound.received > PAGE_CUT_BYTES && !media_download;
    if (n > 0 && !page_cut) {
        const long shown = static_cast<long>(hound.received);
        hound_status(app, slot,
                     media_download ? format_text("Downloading: %li", shown)
                                    : format_text("Reading: %li", shown));
        return;
    }
    end_of_transfer(app, slot);
}

// The request before its "/POST" blanks are tidied.
std::string request_text(const LinkRecord& link, std::string_view proxy) {
    const std::string& url = link.url;
    const std::string path = request_path(url);
    if (path.starts_with("/POST")) {
        // The address carries the request itself; a proxy needs the absolute target.
        std::string request = path.substr(1);
        if (!proxy.empty()) {
            const std::string server = url.substr(0, url.find("/POST"));
            replace_first(request, "POST ", "POST " + server);
        }
        return request;
    }
    const std::string_view whole = proxy.empty() ? std::string_view(path) : std::string_view(url);
    const std::string_view target = whole.substr(0, whole.find('#'));
    std::string request = "GET ";
    request.append(target);
    request += " HTTP/1.0\r\n";
    request += "Connection: close\r\n";
    request += "User-Agent: Mozilla/4.0 [en] (Win95; I)\r\n";
    if (url.find("//") != std::string::npos)
        request += "Host: " + site_text(url) + "\r\n";
    if ((link.kind & KIND_SERVICE) != 0)
        request += "Pragma: no-cache\r\n";
    request += "Accept: */*\r\n";
    request += "Accept-Charset: iso-8859-1,*,utf-8\r\n";
    request += "\r\n";
    return request;
}

}  // namespace

std::size_t next_buffer_capacity(std::size_t capacity, std::size_t wanted) {
    // A doubling that would reach the cap takes the largest size a response
    // below the cap can need at once, so a buffer that large is never copied
    // again: the old and the new block are never both near the cap.
    const std::size_t largest = MAX_RESPONSE_BYTES + GROWTH_STEP;
    const std::size_t next = std::max(wanted, capacity * 2);
    return next >= MAX_RESPONSE_BYTES ? std::max(wanted, largest) : next;
}

std::string compose_request(const LinkRecord& link, std::string_view proxy) {
    std::string request = request_text(link, proxy);
    // Whatever the request, "/POST" followed by two blanks is sent with one.
    while (replace_first(request, "/POST  ", "/POST ")) {
    }
    return request;
}

void run_step(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return;
    if (app.depth > MAX_STEP_DEPTH || app.stop_flag || app.platform == nullptr)
        return;
    HoundSlot& hound = slot_at(app, slot);
    if (hound.socket == 0 && hound.state != HoundState::Idle) {
        hound.state = HoundState::Idle;
        return;
    }
    DepthGuard depth(app.depth);
    if (hound.ticks != TICKS_RETRY && hound.state != HoundState::Receiving)
        hound.ticks = 0;
    switch (hound.state) {
        case HoundState::Idle:
            idle_step(app, slot);
            break;
        case HoundState::Resolved:
            connect_slot(app, slot);
            break;
        case HoundState::Connected:
            connected_step(app, slot);
            break;
        case HoundState::Receiving:
            receiving_step(app, slot);
            break;
        case HoundState::Busy:
            break;
    }
}

}  // namespace snaphound
