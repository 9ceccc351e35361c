#pragma once
// One connection slot, a Hound. The table always has 20; only the first
// `packcount` take part in event routing and ticks.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "links/link_record.h"

namespace snaphound {

inline constexpr int HOUND_SLOTS = 20;

enum class HoundState : int {
    Idle = 0,
    Resolved = 1,
    Connected = 2,
    Receiving = 4,
    Busy = 10,
};

enum class HuntMode : int { Hunt = 0, Verify = 1, Download = 2 };

struct HoundSlot {
    std::unique_ptr<LinkRecord> link;  // created on first use, refilled per link
    HoundState state = HoundState::Idle;
    int socket = 0;  // 0 = none
    int ticks = 0;
    std::vector<char> buffer;  // the response so far; size() is the capacity
    std::size_t received = 0;
    std::string address;  // dotted IPv4 address of the server
    std::uint16_t peer_port = 0;
    std::uint32_t peer_address = 0;  // network order
    std::string statusText;
    bool statusShown = false;
    bool lookup_pending = false;
};

}  // namespace snaphound
