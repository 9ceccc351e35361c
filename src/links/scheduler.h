#pragma once
// Choosing the next link for an idle Hound: the hunt file itself is the
// frontier, read at ScanPosition; PictureQueue goes first and keyword hits
// make the read position jump.

#include <string_view>

namespace snaphound {

struct AppState;

// The blocked-host fragment no chosen address may contain.
inline constexpr std::string_view BLOCKED_HOST_FRAGMENT = "ad.doubleclick.";

// Fills the slot's record with the next link (true), or answers that there
// is nothing to do now (false). Never blocks.
bool choose_next_link(AppState& app, int slot);
// Per-hunt reset: seeds, sweep flag, queues, LibrarySet, SiteFilter.
void reset_scheduler_for_hunt(AppState& app);

}  // namespace snaphound
