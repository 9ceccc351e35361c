#pragma once
// Reading a picture's real size from its first bytes, as they arrive.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace snaphound {

struct AppState;

enum class PictureCheck { Continue, Ended };
enum class ProbeResult { Found, NeedMoreData, UnknownFormat, Failed };

inline constexpr std::size_t VERIFY_BYTE_LIMIT = 10048;

// Runs after every read of a picture that still needs verification. Ended:
// the transfer is over (slot closed, Hounds woken).
PictureCheck picture_check(AppState& app, int slot);

// The probes over the body bytes received so far. `width`/`height` are set
// only on Found (GIF: also 0 on Failed).
ProbeResult gif_probe(std::string_view body, std::int32_t& width, std::int32_t& height);
ProbeResult jpeg_probe(std::string_view body, std::int32_t& width, std::int32_t& height);

}  // namespace snaphound
