// The GIF and JPEG size probes. They run on every read of a picture, over
// whatever part of the body has arrived, so each answer must be final only
// when the bytes behind it are there.

#include "engine/picture_check.h"

#include "support/text.h"

namespace snaphound {

namespace {

constexpr unsigned char MARKER = 0xFF;
constexpr unsigned char END_OF_IMAGE = 0xD9;
constexpr unsigned char BASELINE_FRAME = 0xC0;
constexpr unsigned char EXTENDED_FRAME = 0xC1;
// A frame header's size fields end 9 bytes after its marker.
constexpr std::size_t FRAME_SIZE_END = 9;
// The walk and the scan want this many bytes from a marker before they look
// at it: the marker, its code and the segment length, with room to spare.
constexpr std::size_t MARKER_WINDOW = 5;
// Real pictures carry a few dozen segments before their frame header.
constexpr int JPEG_MAX_SEGMENTS = 1000;

unsigned char byte_at(std::string_view bytes, std::size_t pos) {
    return static_cast<unsigned char>(bytes[pos]);
}

std::int32_t signed_16_le(std::string_view bytes, std::size_t pos) {
    return static_cast<std::int16_t>(byte_at(bytes, pos) | (byte_at(bytes, pos + 1) << 8));
}

std::int32_t signed_16_be(std::string_view bytes, std::size_t pos) {
    return static_cast<std::int16_t>((byte_at(bytes, pos) << 8) | byte_at(bytes, pos + 1));
}

bool is_frame_header(unsigned char code) {
    return code == BASELINE_FRAME || code == EXTENDED_FRAME;
}

bool is_usable_size(std::int32_t width, std::int32_t height) {
    return width >= 1 && height >= 1 && width <= PICTURE_MAX_SIDE && height <= PICTURE_MAX_SIDE;
}

// Reads height and width from the frame header whose marker is at `marker`.
ProbeResult read_frame_size(std::string_view body, std::size_t marker, std::int32_t& width,
                            std::int32_t& height) {
    if (marker + FRAME_SIZE_END > body.size())
        return ProbeResult::NeedMoreData;
    const std::int32_t h = signed_16_be(body, marker + 5);
    const std::int32_t w = signed_16_be(body, marker + 7);
    // A frame of no height (defined later by the picture data) or of a side
    // that reads as negative has no size we could store.
    if (!is_usable_size(w, h))
        return ProbeResult::UnknownFormat;
    width = w;
    height = h;
    return ProbeResult::Found;
}

// True when fewer than MARKER_WINDOW bytes are left from `pos`.
bool near_end(std::string_view body, std::size_t pos) {
    return pos + MARKER_WINDOW > body.size();
}

// The byte search for a frame header, used when the marker walk meets bytes
// that are not a marker. Running out of received data ends it: the picture
// is then taken as one whose frame header the probe cannot find.
ProbeResult marker_scan(std::string_view body, std::int32_t& width, std::int32_t& height) {
    std::size_t pos = 2;
    for (;;) {
        while (!near_end(body, pos) && byte_at(body, pos) != MARKER) ++pos;
        if (near_end(body, pos))
            return ProbeResult::UnknownFormat;
        // On over a run of fill bytes to the last 0xFF.
        while (!near_end(body, pos) && byte_at(body, pos + 1) == MARKER) ++pos;
        if (near_end(body, pos))
            return ProbeResult::UnknownFormat;
        const unsigned char code = byte_at(body, pos + 1);
        if (code == END_OF_IMAGE)
            return ProbeResult::UnknownFormat;
        if (is_frame_header(code))
            return read_frame_size(body, pos, width, height);
        pos += 2;
    }
}

}  // namespace

ProbeResult gif_probe(std::string_view body, std::int32_t& width, std::int32_t& height) {
    width = 0;
    height = 0;
    if (body.size() < 3)
        return ProbeResult::NeedMoreData;
    if (!starts_with_nocase(body, "GIF"))
        return ProbeResult::UnknownFormat;
    if (body.size() < 10)
        return ProbeResult::NeedMoreData;
    const std::int32_t w = signed_16_le(body, 6);
    const std::int32_t h = signed_16_le(body, 8);
    // Screens above 4096 pixels are not believed, and one that reads as 0 or
    // negative has no size at all.
    if (w < 1 || h < 1 || w > GIF_MAX_SIDE || h > GIF_MAX_SIDE)
        return ProbeResult::Failed;
    width = w;
    height = h;
    return ProbeResult::Found;
}

ProbeResult jpeg_probe(std::string_view body, std::int32_t& width, std::int32_t& height) {
    width = 0;
    height = 0;
    if (body.empty() || byte_at(body, 0) != MARKER)
        return ProbeResult::NeedMoreData;

    // The marker walk: from segment to segment by their lengths. The start of
    // image marker's second byte is not looked at.
    std::size_t pos = 2;
    for (int segments = 0;; ++segments) {
        // The probe runs again on every read of a download: a stream of tiny
        // segments must not make each run longer than the last.
        if (segments > JPEG_MAX_SEGMENTS)
            return ProbeResult::UnknownFormat;
        if (pos >= body.size())
            return ProbeResult::NeedMoreData;
        if (byte_at(body, pos) != MARKER)
            return marker_scan(body, width, height);
        if (pos + 1 >= body.size())
            return ProbeResult::NeedMoreData;
        const unsigned char code = byte_at(body, pos + 1);
        if (code == END_OF_IMAGE)
            return ProbeResult::NeedMoreData;
        if (is_frame_header(code))
            return read_frame_size(body, pos, width, height);
        if (pos + 4 > body.size())
            return ProbeResult::NeedMoreData;
        const std::int32_t length = signed_16_be(body, pos + 2);
        // A segment length counts its own two bytes, so anything below 2 is
        // damage; the walk would stand still or run backwards. Such bytes
        // are searched instead, which always moves forward.
        if (length < 2)
            return marker_scan(body, width, height);
        pos += 2 + static_cast<std::size_t>(length);
        if (near_end(body, pos))
            return ProbeResult::NeedMoreData;
    }
}

}  // namespace snaphound
