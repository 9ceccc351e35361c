#pragma once
// Opening the hunt file, appending and rewriting link lines, and storing an
// admitted link. All run on the event-loop thread and set `modrep` when they
// change the file.

#include <cstdint>
#include <string>

#include "links/link_record.h"

namespace snaphound {

struct AppState;

// Opens the project file for reading and writing when it is not open,
// creating it with a fresh header when it does not exist, and sets
// ScanPosition just past the "BODY=" line. On failure shows
// "Unable to open file '%s'" (caption "Error") and returns false.
bool open_hunt_file(AppState& app);
void close_hunt_file(AppState& app);

// Appends the record's line at the end of the file; returns the line's offset,
// or -1 when the file is not open or the write failed.
std::int64_t append_link_line(AppState& app, const LinkRecord& record);

// Writes the record's line over its old line at `offset` (only offset >= 1,
// not inside the header, and neither KIND_SERVICE nor KIND_SEED). The url is
// cut to 999 characters and the source trimmed of spaces, CR and LF; a shorter
// line leaves the rest of the old one after its LF as a fragment that no
// reader takes for a link line. The new line is never longer than the old
// one: when it would be (the record does not hold the texts of its line),
// nothing is written, so the next line always stays intact.
void rewrite_link_line(AppState& app, const LinkRecord& record);

// Stores a link that admission accepted: appended as a line, or, for a picture
// found while hunting with verify or download on, queued on PictureQueue.
// Page links containing the first keyword go on KeywordHitQueue; the address
// goes into the UrlSet. `page_url` is the scanned page's address (empty: none).
// Returns the new line's offset (0 when queued, -1 when the write failed; the
// address is then left out of the UrlSet and no keyword hit is queued).
std::int64_t store_admitted_link(AppState& app, const std::string& page_url, LinkRecord link);

}  // namespace snaphound
