#pragma once
// Host lookup and connect for a Hound, directly or through the proxy.

#include <cstdint>

namespace snaphound {

struct AppState;

// Called by the Idle step with the slot Busy and its socket open.
void start_lookup(AppState& app, int slot);
// The platform's lookup completion for the slot.
void lookup_done(AppState& app, int slot, std::uint32_t address, int error);
// The Resolved step: start the non-blocking connect.
void connect_slot(AppState& app, int slot);

}  // namespace snaphound
