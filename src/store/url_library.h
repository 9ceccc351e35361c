#pragma once
// The project's URL library: one line per page that held pictures or movies.

#include <string>
#include <vector>

namespace snaphound {

struct AppState;
struct HoundSlot;

// Appends the library line for the slot's record (a page, or with
// `from_picture` the picture's source page) when the rules allow it.
void add_library_entry(AppState& app, HoundSlot& slot, bool from_picture);
// Copies the library's unknown pages into the hunt (hunt start, Reset Project).
void load_library_into_hunt(AppState& app);

// The library chain as the dialogs hold it: every line containing "<13>".
std::vector<std::string> read_library_chain(const std::string& library_path);
// Writes the chain back (non-empty entries only; an empty chain leaves no
// file). Shows "Unable To Write Library database file" on failure.
bool write_library_chain(AppState& app, const std::vector<std::string>& chain);

}  // namespace snaphound
