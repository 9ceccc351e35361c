#pragma once
// The vendor's message service and upgrade index.

#include <string_view>

namespace snaphound {

struct AppState;

// Saves an upgrade index response as "shound.idx"; true on success.
bool save_upgrade_file(AppState& app, std::string_view response);
// Acts on the message service's reply (news, messages, versions, upgrade).
void process_vendor_reply(AppState& app, std::string_view response);
// True when the address is a message-service address (vendor domain and "cgi").
bool is_vendor_reply_address(const AppState& app, std::string_view url);

}  // namespace snaphound
