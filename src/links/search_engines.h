#pragma once
// Search-engine seeds: templates from "engines.dat" filled with the query.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "links/engine_table.h"

namespace snaphound {

struct AppState;
struct KeywordList;

inline constexpr const char* ENGINES_FILE = "engines.dat";

// The longest request address a seed may have (the request is built in a
// 4096-byte buffer, NUL included). An engine whose filled-in request is
// longer is skipped for this hunt rather than sent cut.
inline constexpr std::size_t ENGINE_REQUEST_MAX = 4095;
// Lines of "engines.dat" longer than this are ignored whole while loading:
// no template that long could ever give a request that fits.
inline constexpr std::size_t ENGINE_LINE_MAX = 8192;

// Parses the file text into the table, which is emptied first. After
// trailing spaces, CR and LF are removed, a line beginning with "REQ=" (exact
// case, first column) is one engine, its template the text after the first
// '='; an empty template is ignored. Everything else, ";" comments included,
// is ignored. At most ENGINE_PLACES entries are taken.
void parse_engine_file(std::string_view text, EngineTable& table);
// Loads "engines.dat" from the working directory into app.engines; shows
// "Unable to Load Engines File 'engines.dat'" (caption "Error") and leaves
// the table empty when it cannot be opened.
bool load_engine_table(AppState& app);
// Form-encodes a keyword text ("red cars, blue+vans" -> "red+cars+blue%2Bvans"):
// ',' becomes a space, space runs shrink to one, every byte other than
// letters, digits, space, '*', '.', '-' and '_' becomes %XX, spaces become '+'.
std::string url_encode_query(std::string_view text);
// True when the engine entry at SeedCounter is loaded (within the 20 places)
// and the project's keyword text is not empty: build_engine_seed has an
// entry to work on.
bool engine_seed_available(const AppState& app);
// The seed line of the engine entry at SeedCounter. When
// engine_seed_available is false: nullopt, nothing changes. Otherwise
// SeedCounter always advances, and the result is nullopt when that entry is
// skipped (its template is a known address, or its request does not fit
// ENGINE_REQUEST_MAX). The line is in link-line form ("Start", kind 0x84,
// source "******"), ready for parse_link_line.
std::optional<std::string> build_engine_seed(AppState& app);
// True when the address contains one of the engine host fragments (exact case).
bool is_engine_host(std::string_view address);

}  // namespace snaphound
