// Picture verification inside the Receiving step: look at the response as it
// grows, decide the picture's real size as early as the bytes allow, and stop
// the transfer as soon as nothing more is needed from it.

#include "engine/picture_check.h"

#include <algorithm>
#include <string>

#include "engine/hunt_control.h"
#include "engine/hunt_display.h"
#include "engine/picture_saving.h"
#include "links/hunt_file_ops.h"
#include "shell/app_state.h"
#include "store/url_library.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr std::string_view HEADER_END = "\r\n\r\n";
// The probes want a few body bytes before they are worth running.
constexpr std::size_t MIN_BODY_BYTES = 6;

bool is_downloading(const AppState& app) {
    return app.project.download || app.hunt_mode == HuntMode::Download;
}

std::string_view received_bytes(const HoundSlot& hound) {
    const std::size_t n = std::min(hound.received, hound.buffer.size());
    return std::string_view(hound.buffer.data(), n);
}

// The link's transfer is over: free the Hound and let the others move on.
PictureCheck end_transfer(AppState& app, int slot) {
    close_slot(app, slot);
    refresh_counters(app);
    wake(app);
    return PictureCheck::Ended;
}

// With Skip during a download: a picture already in the download directory is
// not fetched any further.
PictureCheck skip_if_saved_before(AppState& app, int slot) {
    if (!app.project.skip)
        return PictureCheck::Continue;
    if (!existing_file_check(app, slot))
        return PictureCheck::Continue;
    // The check has closed the slot already.
    refresh_counters(app);
    wake(app);
    return PictureCheck::Ended;
}

PictureCheck size_passed(AppState& app, int slot) {
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    LinkRecord& link = *hound.link;
    hound_status(app, slot,
                 format_text("Image Verified as (%ix%i)", static_cast<int>(link.width),
                             static_cast<int>(link.height)));
    // In a download run the count goes up when the file is saved; outside a
    // hunt run the picture moves from "pictures" to "verified".
    if (app.hunt_mode != HuntMode::Download)
        ++app.counters.verified;
    if (app.hunt_mode != HuntMode::Hunt)
        --app.counters.pictures;
    link.kind |= KIND_VERIFIED;
    store_picture_line(app, link);
    add_library_entry(app, hound, true);
    if (!is_downloading(app))
        return end_transfer(app, slot);
    return skip_if_saved_before(app, slot);
}

PictureCheck size_failed(AppState& app, int slot) {
    LinkRecord& link = *app.slots[static_cast<std::size_t>(slot)].link;
    hound_status(app, slot, "Verification Failed (Too Small)");
    if (app.hunt_mode != HuntMode::Hunt) {
        ++app.counters.failedVerify;
        rewrite_link_line(app, link);
    }
    return end_transfer(app, slot);
}

}  // namespace

std::size_t picture_header_end(std::string_view response) {
    return response.substr(0, PICTURE_HEADER_MAX).find(HEADER_END);
}

PictureCheck picture_check(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return PictureCheck::Continue;
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    if (!hound.link)
        return PictureCheck::Continue;
    LinkRecord& link = *hound.link;

    if (hound.received > VERIFY_BYTE_LIMIT && !is_downloading(app)) {
        // Nothing recognisable in the first bytes: give up quietly, the link
        // stays an unverified picture.
        close_slot(app, slot);
        wake(app);
        return PictureCheck::Ended;
    }

    const std::string_view data = received_bytes(hound);
    const std::size_t header_end = picture_header_end(data);
    if (header_end == std::string_view::npos ||
        data.size() < header_end + HEADER_END.size() + MIN_BODY_BYTES) {
        if (is_downloading(app))
            return skip_if_saved_before(app, slot);
        return PictureCheck::Continue;
    }

    // Any "200" in the header counts as success; of the failures only a 404
    // gets a text of its own.
    const std::string_view header = data.substr(0, header_end);
    if (header.find("200") == std::string_view::npos) {
        if (header.find("404") != std::string_view::npos)
            hound_status(app, slot, "Image file not found");
        return end_transfer(app, slot);
    }

    const std::string_view body = data.substr(header_end + HEADER_END.size());
    if (contains_nocase(link.url, ".gif")) {
        const ProbeResult result = gif_probe(body, link.width, link.height);
        if (result == ProbeResult::NeedMoreData)
            return PictureCheck::Continue;
        if (result == ProbeResult::UnknownFormat) {
            hound_status(app, slot, "Unknown GIF format");
            return end_transfer(app, slot);
        }
        if (result == ProbeResult::Failed)
            return end_transfer(app, slot);
    } else if (contains_nocase(link.url, ".jpg")) {
        const ProbeResult result = jpeg_probe(body, link.width, link.height);
        if (result == ProbeResult::NeedMoreData)
            return PictureCheck::Continue;
        if (result != ProbeResult::Found) {
            hound_status(app, slot, "Unknown JPEG Format - Skipped");
            return end_transfer(app, slot);
        }
    }
    // Any other picture (".jpeg", ".png" ...) keeps the size its page declared.

    if (link.width >= app.project.maxx && link.height >= app.project.maxy)
        return size_passed(app, slot);
    return size_failed(app, slot);
}

}  // namespace snaphound
