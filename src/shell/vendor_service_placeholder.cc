// Minimal vendor service until the real one arrives: the upgrade index is
// stored as it came, and message-service replies are accepted but not acted on.

#include <cstdio>
#include <string>

#include "shell/app_state.h"
#include "shell/vendor_service.h"
#include "support/files.h"

namespace snaphound {

namespace {
constexpr const char* UPGRADE_INDEX_FILE = "shound.idx";
}  // namespace

bool save_upgrade_file(AppState& /*app*/, std::string_view response) {
    const std::size_t header_end = response.find("\r\n\r\n");
    if (header_end == std::string_view::npos)
        return false;
    const std::string_view body = response.substr(header_end + 4);
    FileHandle file = open_file(UPGRADE_INDEX_FILE, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(body.data(), 1, body.size(), file.get()) == body.size();
    return std::fclose(file.release()) == 0 && written;
}

void process_vendor_reply(AppState& /*app*/, std::string_view /*response*/) {}

bool is_vendor_reply_address(const AppState& app, std::string_view url) {
    const std::string& service = app.settings.vendor_message_url;
    return !service.empty() && url.substr(0, service.size()) == service;
}

}  // namespace snaphound
