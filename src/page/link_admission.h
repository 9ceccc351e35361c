#pragma once
// Deciding what a found address is, and whether the hunt records it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace snaphound {

struct AppState;
struct ProjectSettings;

// KIND_PAGE, KIND_PICTURE|KIND_MEDIA, KIND_MOVIE|KIND_MEDIA, or 0 (not wanted).
std::uint32_t classify_link(std::string_view address, const ProjectSettings& project);

// Filters, counts and stores one link found on the page of `slot` (-1: no
// page, as for tests). `address` is cut and rewritten in place. True when the
// link was recorded.
bool admit_link(AppState& app, int slot, std::string& address,
                const std::optional<std::string>& title, std::uint32_t kind,
                std::uint32_t status, std::int32_t width, std::int32_t height);

}  // namespace snaphound
