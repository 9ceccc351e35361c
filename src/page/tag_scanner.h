#pragma once
// The one-pass tag scanner: page title, and the links of OPTION, INPUT,
// IMG/EMBED, AREA and A tags.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace snaphound {

struct AppState;

struct FoundLink {
    std::optional<std::string> url;
    std::optional<std::string> title;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Scans one related page received by `slot` (header included, skipped as
// text) and admits every link it yields.
void scan_page(AppState& app, int slot, std::string_view text);

// Makes a reference absolute against the page address `base` (empty: no page).
std::string resolve_link(std::string_view base, std::string_view reference);
// Removes "../" steps with the segment before each.
void drop_parent_steps(std::string& address);
// Title clean-up of OPTION, INPUT and A titles.
std::string clean_link_title(std::string title, std::string_view url);

// The tag handlers, each given the text and the position of a '<'. Each
// returns false when it declines the tag; true when it recognised it (the
// FoundLink may still have no url).
bool take_option_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out);
bool take_input_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out);
bool take_image_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out);
bool take_area_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out);
bool take_anchor_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out);

}  // namespace snaphound
