#pragma once
// What the hunt shows: Hound status lines and the counters.

#include <string>

namespace snaphound {

struct AppState;

inline constexpr std::size_t HOUND_STATUS_MAX = 79;

// Shows `text` (already formatted) as the status of Hound `slot` (0-19): cut
// to 79 characters, one blank put in front, kept as the slot's statusText and
// passed to the Ui. Slot -1 means each of the first `packcount` Hounds; any
// other slot outside 0-19 is ignored.
void hound_status(AppState& app, int slot, const std::string& text);

// Passes the counters to the Ui (the Ui derives pending and visited, never below 0).
void refresh_counters(AppState& app);

}  // namespace snaphound
