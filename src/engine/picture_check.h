#pragma once
// Reading a picture's real size from its first bytes, as they arrive.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace snaphound {

struct AppState;

enum class PictureCheck { Continue, Ended };
// Found: the size is in width/height. NeedMoreData: ask again once more bytes
// have arrived. UnknownFormat: the bytes are not a picture the probe reads
// (GIF: no "GIF" signature; JPEG: no baseline or extended sequential frame
// header). Failed: a GIF whose screen size is no usable size.
enum class ProbeResult { Found, NeedMoreData, UnknownFormat, Failed };

inline constexpr std::size_t VERIFY_BYTE_LIMIT = 10048;
// The response header of a picture is looked for in this many bytes only:
// the check runs after every read, and searching a long download from its
// start each time would cost more with every read.
inline constexpr std::size_t PICTURE_HEADER_MAX = 65536;
// Largest GIF screen side taken for real.
inline constexpr std::int32_t GIF_MAX_SIDE = 4096;
// Sizes outside 1..PICTURE_MAX_SIDE are no size: they would not fit the
// five-character fields of a link line.
inline constexpr std::int32_t PICTURE_MAX_SIDE = 99999;

// Runs after every read of a picture that still needs verification (the
// slot's link is a picture without KIND_VERIFIED). Ended: the transfer is
// over (slot closed, Hounds woken); Continue: keep reading.
PictureCheck picture_check(AppState& app, int slot);

// Offset of the first CR LF CR LF in the response, looked for within its
// first PICTURE_HEADER_MAX bytes; npos when there is none.
std::size_t picture_header_end(std::string_view response);

// The probes over the body bytes received so far. Both set width and height
// to 0 first and write the size only on Found. They never read past `body`:
// where the bytes they need have not arrived they answer NeedMoreData, and
// they always end, whatever the bytes.
ProbeResult gif_probe(std::string_view body, std::int32_t& width, std::int32_t& height);
ProbeResult jpeg_probe(std::string_view body, std::int32_t& width, std::int32_t& height);

}  // namespace snaphound
