/*
 * Turns the engine list into hunt seeds. The table of up to ENGINE_PLACES request templates comes
 * from "REQ=" lines, either from text or from the file read block by block. build_engine_seed
 * takes the template at the scheduler's seed counter, fills in the encoded keyword text and the
 * first keyword, and returns a link line.
 */
#include "links/search_engines.h"

#include <array>
#include <cstdio>

#include "links/link_line.h"
#include "links/link_record.h"
#include "page/html_text.h"
#include "shell/app_state.h"
#include "support/files.h"
#include "support/text.h"

namespace snaphound {
namespace {

constexpr std::string_view REQUEST_PREFIX = "REQ=";
constexpr std::string_view QUERY_PLACEHOLDER = "$QUERY";
constexpr std::string_view KEYWORD_PLACEHOLDER = "$KEYWORD";

constexpr std::array<std::string_view, 7> ENGINE_HOST_FRAGMENTS{
    ".excite.", ".lycos.", ".yahoo.", ".hotbot.", ".altavista.", "webcrawler.", ".infoseek.",
};

void reset_table(EngineTable& table) {
    for (std::string& t : table.templates) t.clear();
    table.count = 0;
}

bool table_full(const EngineTable& table) {
    return table.count >= ENGINE_PLACES;
}

// One line of the file, its LF already gone.
void take_engine_line(std::string_view line, EngineTable& table) {
    line = trimmed_right(line);
    if (line.empty() || line.front() == ';')
        return;
    // The prefix test is case-sensitive and anchored at the first column; substr clips a shorter
    // line, so "RE" just fails the compare.
    if (line.substr(0, REQUEST_PREFIX.size()) != REQUEST_PREFIX)
        return;
    std::string_view request = line.substr(REQUEST_PREFIX.size());
    // "REQ=" alone would seed a hunt with an empty address.
    if (request.empty() || table_full(table))
        return;
    table.templates[table.count++] = std::string(request);
}

bool is_unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '*' || c == '.' || c == '-' || c == '_';
}

// Every occurrence, left to right; the inserted text is not searched again.
std::string replace_every(std::string_view text, std::string_view from, std::string_view to) {
    // Example: for "a$KEYWORDb$KEYWORD" with "car", the loop appends "a", "car", "b", "car", then
    // the empty tail, giving "acarbcar".
    std::string out;
    std::size_t at = 0;
    for (;;) {
        std::size_t hit = text.find(from, at);
        if (hit == std::string_view::npos)
            break;
        out.append(text.substr(at, hit - at));
        out.append(to);
        at = hit + from.size();
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

void parse_engine_file(std::string_view text, EngineTable& table) {
    reset_table(table);
    std::size_t at = 0;
    // Lines split at LF only; a last line without LF is still taken, and at = end + 1 then passes
    // the text size, which ends the loop.
    while (at < text.size() && !table_full(table)) {
        std::size_t lf = text.find('\n', at);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        take_engine_line(text.substr(at, end - at), table);
        at = end + 1;
    }
}

bool load_engine_table(AppState& app) {
    reset_table(app.engines);
    FileHandle file = open_file(ENGINES_FILE, "rb");
    if (!file) {
        app.ui.message_box("Error", "Unable to Load Engines File 'engines.dat'");
        return false;
    }
    // Read by blocks, keeping at most one bounded line in memory: a huge or
    // binary file costs no more than its first 20 entries.
    std::string line;
    // Set once a line passes ENGINE_LINE_MAX bytes: the rest is dropped and the whole line skipped
    // at its LF instead of being taken cut.
    bool overlong = false;
    std::array<char, 4096> block;
    std::size_t got;
    while (!table_full(app.engines) &&
           (got = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
        for (std::size_t i = 0; i < got && !table_full(app.engines); ++i) {
            char c = block[i];
            if (c == '\n') {
                if (!overlong)
                    take_engine_line(line, app.engines);
                line.clear();
                overlong = false;
            } else if (line.size() < ENGINE_LINE_MAX) {
                line.push_back(c);
            } else {
                overlong = true;
            }
        }
    }
    if (!overlong && !line.empty())
        take_engine_line(line, app.engines);
    return true;
}

std::string url_encode_query(std::string_view text) {
    std::string spaced;
    spaced.reserve(text.size());
    for (char c : text) {
        // Example: "red, cars" becomes "red  cars", then the second space of the run is dropped,
        // leaving "red cars", which the loop below turns into "red+cars".
        char s = c == ',' ? ' ' : c;
        if (s == ' ' && !spaced.empty() && spaced.back() == ' ')
            continue;
        spaced.push_back(s);
    }
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(spaced.size());
    for (char c : spaced) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == ' ') {
            encoded.push_back('+');
        } else if (is_unreserved(u)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            // High nibble then low nibble through the uppercase table, so '+' (0x2B) becomes
            // "%2B"; the unsigned cast keeps bytes above 0x7F from going negative.
            encoded.push_back(HEX[u >> 4]);
            encoded.push_back(HEX[u & 0x0F]);
        }
    }
    return encoded;
}

bool engine_seed_available(const AppState& app) {
    int index = app.scheduler.seed_counter;
    // SeedCounter also counts the start seed, so it can run past the table:
    // never look beyond its 20 places.
    if (index < 0 || index >= ENGINE_PLACES || index >= app.engines.count)
        return false;
    return !app.engines.templates[index].empty() && !app.project.keywords.empty();
}

std::optional<std::string> build_engine_seed(AppState& app) {
    if (!engine_seed_available(app))
        return std::nullopt;
    const std::string& request_template = app.engines.templates[app.scheduler.seed_counter];
    // Advanced before the checks below, so a skipped entry is never tried again and
    // next_candidate's loop moves on to the next place.
    ++app.scheduler.seed_counter;
    // A template already in the hunt file has been fetched (or is waiting):
    // asking the engine again would only repeat it.
    if (app.url_set.contains(request_template))
        return std::nullopt;

    std::string request = request_template;
    replace_first(request, QUERY_PLACEHOLDER, url_encode_query(app.project.keywords));
    // Read only once the list is built; with no non-empty first keyword, "$KEYWORD" stays in the
    // request as written.
    const std::string* keyword = app.keyword_list.built ? app.keyword_list.first() : nullptr;
    if (keyword != nullptr && !keyword->empty())
        request = replace_every(request, KEYWORD_PLACEHOLDER, *keyword);
    if (request.size() > ENGINE_REQUEST_MAX)
        return std::nullopt;

    LinkRecord seed;
    seed.title = "Start";
    seed.url = std::move(request);
    seed.kind = LINK_KIND_SEED;
    seed.source = "******";
    return format_link_line(seed);
}

bool is_engine_host(std::string_view address) {
    // Plain substring search, so a fragment matches anywhere in the address, path and query
    // included.
    for (std::string_view fragment : ENGINE_HOST_FRAGMENTS) {
        if (address.find(fragment) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace snaphound
