#pragma once
// Search-engine seeds: templates from "engines.dat" filled with the query.

#include <optional>
#include <string>
#include <string_view>

#include "links/engine_table.h"

namespace snaphound {

struct AppState;
struct KeywordList;

inline constexpr const char* ENGINES_FILE = "engines.dat";

// Parses the file text into the table (comments, "REQ=" entries, 20 places).
void parse_engine_file(std::string_view text, EngineTable& table);
// Loads "engines.dat" from the working directory; shows
// "Unable to Load Engines File 'engines.dat'" when it cannot be read.
bool load_engine_table(AppState& app);
// Form-encodes a keyword text ("red cars, blue+vans" -> "red+cars+blue%2Bvans").
std::string url_encode_query(std::string_view text);
// The seed line of the engine entry at SeedCounter (advancing it), or nullopt
// when that entry is skipped (its template is a known address). The line is
// in link-line form, ready for parse_link_line.
std::optional<std::string> build_engine_seed(AppState& app);
// True when the address contains one of the engine host fragments.
bool is_engine_host(std::string_view address);

}  // namespace snaphound
