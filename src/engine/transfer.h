#pragma once
// The per-slot transfer state machine: one step per event.

#include <string>
#include <string_view>

namespace snaphound {

struct AppState;
struct LinkRecord;

// Runs the slot's step for its current state (Idle, Resolved, Connected,
// Receiving). Never blocks.
void run_step(AppState& app, int slot);

// The HTTP/1.0 request for a link, CR LF line ends, "/POST" links carrying
// their own request. `proxy` empty: direct.
std::string compose_request(const LinkRecord& link, std::string_view proxy);

// The storage a receive buffer of `capacity` bytes moves to when it must hold
// `wanted` bytes: doubled, but never past what a response below the cap needs.
std::size_t next_buffer_capacity(std::size_t capacity, std::size_t wanted);

// Largest single response kept in memory; beyond it the transfer fails.
inline constexpr std::size_t MAX_RESPONSE_BYTES = 256u * 1024u * 1024u;
inline constexpr std::size_t PAGE_CUT_BYTES = 250000;
inline constexpr std::size_t READ_PIECE = 228;

}  // namespace snaphound
