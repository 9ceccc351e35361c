#pragma once
// The vendor's message service, its upgrade index with the report snippets,
// and the Upgrade command. Runs on the event-loop thread.

#include <string>
#include <string_view>

namespace snaphound {

struct AppState;

// The running version, compared with the vendor's version numbers.
inline constexpr int RUNNING_VERSION = 104;
// The index file the report snippets are read from.
inline constexpr const char* SNIPPET_FILE = "shound.idx";

// Reads "shound.idx" into `app.snippets`. A block opened by a line holding
// "%%" then '*' or '$' then two digits 00-04 becomes that entry, with every
// following line as read up to a line holding '|'; other blocks and an
// unclosed last block are dropped; a later block replaces an earlier one.
// Entries without a block keep their text. False when the file cannot be
// opened.
bool load_snippets(AppState& app);

// Writes the body of `response` (after the first CR LF CR LF) into the
// working directory, under the name after the last '/' of `url`. Fails when
// there is no such name, when the name is not a plain file name, or without
// a header end; fails with "Unable to write upgrade file" when the file
// cannot be written.
bool save_upgrade_file(AppState& app, std::string_view url, std::string_view response);

// Acts on the message service's reply (news, messages, versions, upgrade,
// BYE) line by line, showing messages in the order of the lines, and marks
// the reply processed. BYE asks the front end to exit and ends the reading.
void process_vendor_reply(AppState& app, std::string_view response);

// True when `url` is on the vendor's domain (the host of the configured
// message-service address) and contains "cgi". False while no message
// service is configured.
bool is_vendor_reply_address(const AppState& app, std::string_view url);

// The Upgrade command: puts a downloaded "upgrade.new" in place of
// "upgrade.exe" and starts "upgrade.exe" detached with its parameter string;
// on failure shows "Unable to execute the upgrade file, please try again."
// (caption "Install Error").
bool run_upgrade(AppState& app);

// The parameter string run_upgrade passes to the upgrade program.
std::string upgrade_parameters(const AppState& app);

}  // namespace snaphound
