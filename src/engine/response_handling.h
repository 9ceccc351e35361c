#pragma once
// Judging a finished response: redirects, error answers, service replies,
// relevance, and the page scan.

namespace snaphound {

struct AppState;

// Handles the response in the slot's buffer; always leaves the slot free and
// wakes the Hounds. True when the page went to the page scan.
bool handle_response(AppState& app, int slot);

}  // namespace snaphound
