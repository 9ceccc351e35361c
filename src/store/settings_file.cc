// "shound.ini": one "key=value" line per setting. Keys are found by
// containment in a fixed order and the value starts after the line's first
// '=', so a value may itself hold '=' (a browser path, an address).

#include "store/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "page/html_text.h"
#include "shell/app_state.h"
#include "store/global_settings.h"
#include "store/project_settings.h"
#include "support/files.h"
#include "support/line_reader.h"
#include "support/text.h"

namespace snaphound {

namespace {

// Each key names one member of the global or the project settings. Numbers
// read from a hand-edited file are held to [low, high]: the Hound table has
// 20 slots and a picture size must fit the project header's four columns.
struct SettingsKey {
    // Exactly one of the four member pointers is set in each table entry, and apply_settings_line
    // stores the value only through that one.
    std::string_view key;
    std::string GlobalSettings::*global_text = nullptr;
    int GlobalSettings::*global_number = nullptr;
    std::string ProjectSettings::*project_text = nullptr;
    int ProjectSettings::*project_number = nullptr;
    // The defaults span all of int, so std::clamp leaves an unbounded number exactly as parsed.
    // Only packcount, maxx and maxy are narrowed.
    int low = std::numeric_limits<int>::min();
    int high = std::numeric_limits<int>::max();
};

// The vendor addresses come first: their values are web addresses, whose
// query strings may well hold "port=", "version=" or "next=", and the first
// key found anywhere in a line decides.
constexpr std::array<SettingsKey, 30> SETTINGS_KEYS = {{
    {.key = "vendormsgaddr=", .global_text = &GlobalSettings::vendor_message_url},
    {.key = "vendoridxaddr=", .global_text = &GlobalSettings::vendor_index_url},
    {.key = "packcount=", .global_number = &GlobalSettings::packcount, .low = 1, .high = 20},
    {.key = "browser=", .global_text = &GlobalSettings::browser},
    {.key = "directory=", .project_text = &ProjectSettings::directory},
    {.key = "project=", .global_text = &GlobalSettings::project},
    {.key = "proxy=", .global_text = &GlobalSettings::proxy},
    {.key = "lastfind=", .global_text = &GlobalSettings::lastfind},
    {.key = "port=", .global_number = &GlobalSettings::port},
    {.key = "timeout=", .global_number = &GlobalSettings::timeout},
    {.key = "sort=", .global_number = &GlobalSettings::sort},
    {.key = "limit=", .project_number = &ProjectSettings::limit},
    {.key = "search=", .project_number = &ProjectSettings::search},
    {.key = "recurse=", .project_number = &ProjectSettings::recurse},
    {.key = "pic=", .project_number = &ProjectSettings::pic},
    {.key = "movie=", .project_number = &ProjectSettings::movie},
    {.key = "maxx=", .project_number = &ProjectSettings::maxx, .low = 0, .high = 9999},
    {.key = "maxy=", .project_number = &ProjectSettings::maxy, .low = 0, .high = 9999},
    {.key = "verify=", .project_number = &ProjectSettings::verify},
    {.key = "skip=", .project_number = &ProjectSettings::skip},
    {.key = "lastwarn=", .global_number = &GlobalSettings::lastwarn},
    {.key = "version=", .global_number = &GlobalSettings::version},
    {.key = "download=", .project_number = &ProjectSettings::download},
    {.key = "overwrite=", .project_number = &ProjectSettings::overwrite},
    {.key = "upgrade=", .global_number = &GlobalSettings::upgrade},
    {.key = "upgradenew=", .global_number = &GlobalSettings::upgradenew},
    {.key = "news=", .global_number = &GlobalSettings::news},
    {.key = "next=", .global_number = &GlobalSettings::next},
    {.key = "modrep=", .global_number = &GlobalSettings::modrep},
    {.key = "exclude=", .global_text = &GlobalSettings::exclude},
}};

// An empty text writes no line at all, so on the next read that member keeps its in-memory default
// instead of being set to empty.
void append_text_if_set(std::string& out, const char* key, const std::string& value) {
    if (value.empty())
        return;
    out += key;
    out += value;
    out += '\n';
}

}  // namespace

// Tries the keys in table order, and the first key contained anywhere in the line wins. A line
// matching no key changes nothing. For example, "upgradenew=3" does not contain "upgrade=", so it
// reaches its own key.
void apply_settings_line(std::string_view line, GlobalSettings& global, ProjectSettings& project) {
    for (const SettingsKey& entry : SETTINGS_KEYS) {
        if (line.find(entry.key) == std::string_view::npos)
            continue;
        // The value starts after the line's first '=', not after the key. So "browser=/opt/b?x=1"
        // stores "/opt/b?x=1" whole.
        const std::string_view value = line.substr(line.find('=') + 1);
        // Computed for every entry but stored only through a number member. A packcount reading as
        // 35 is stored as 20, and a maxx reading as -5 is stored as 0.
        const int number = std::clamp(parse_leading_int(value), entry.low, entry.high);
        if (entry.global_text != nullptr)
            global.*entry.global_text = std::string(value);
        if (entry.project_text != nullptr)
            project.*entry.project_text = std::string(value);
        if (entry.global_number != nullptr)
            global.*entry.global_number = number;
        if (entry.project_number != nullptr)
            project.*entry.project_number = number;
        // Stops at the first match, so later keys never see this line even if they also occur in
        // it.
        return;
    }
}

// Numbers are always written and texts only when non-empty. Reading matches by key rather than by
// position, so the vendor addresses can come last here though they are tried first when read.
std::string format_settings(const GlobalSettings& g, const ProjectSettings& p) {
    std::string out;
    out += format_text("packcount=%i\n", g.packcount);
    append_text_if_set(out, "browser=", g.browser);
    append_text_if_set(out, "directory=", p.directory);
    append_text_if_set(out, "project=", g.project);
    append_text_if_set(out, "proxy=", g.proxy);
    append_text_if_set(out, "lastfind=", g.lastfind);
    out += format_text("sort=%i\n", g.sort);
    out += format_text("limit=%i\n", p.limit);
    out += format_text("timeout=%i\n", g.timeout);
    out += format_text("port=%i\n", g.port);
    out += format_text("search=%i\n", p.search);
    out += format_text("recurse=%i\n", p.recurse);
    out += format_text("pic=%i\n", p.pic);
    out += format_text("movie=%i\n", p.movie);
    // Clamped to the same 0-9999 range that reading applies, so the file never holds a size the
    // project header's four columns cannot print.
    out += format_text("maxx=%i\n", std::clamp(p.maxx, 0, 9999));
    out += format_text("maxy=%i\n", std::clamp(p.maxy, 0, 9999));
    out += format_text("download=%i\n", p.download);
    out += format_text("overwrite=%i\n", p.overwrite);
    out += format_text("lastwarn=%i\n", g.lastwarn);
    out += format_text("verify=%i\n", p.verify);
    out += format_text("skip=%i\n", p.skip);
    out += format_text("version=%i\n", g.version);
    out += format_text("upgrade=%i\n", g.upgrade);
    out += format_text("upgradenew=%i\n", g.upgradenew);
    out += format_text("news=%i\n", g.news);
    out += format_text("next=%i\n", g.next);
    out += format_text("modrep=%i\n", g.modrep);
    // Written even when empty. An emptied exclude list therefore reads back as empty rather than
    // returning to DEFAULT_EXCLUDE_LIST.
    out += "exclude=" + g.exclude + "\n";
    append_text_if_set(out, "vendormsgaddr=", g.vendor_message_url);
    append_text_if_set(out, "vendoridxaddr=", g.vendor_index_url);
    return out;
}

// Fills both app.settings and app.project, so the project options here are the ones a new project
// starts from. A missing file leaves every default in place.
void read_settings(AppState& app) {
    FileHandle file = open_file(SETTINGS_FILE, "rb");
    if (!file)
        return;
    std::string line;
    while (read_line(file.get(), line)) {
        // Trimming first keeps a trailing CR or padding from a hand-edited file out of the stored
        // text values and the parsed numbers.
        trim_right(line);
        apply_settings_line(line, app.settings, app.project);
    }
}

bool write_settings(AppState& app) {
    // "wb" empties any existing file as soon as it opens. Only a failure to open shows a message;
    // a failed write or close just returns false.
    FileHandle file = open_file(SETTINGS_FILE, "wb");
    if (!file) {
        app.ui.message_box("Error", format_text("Unable to open file '%s'", SETTINGS_FILE));
        return false;
    }
    const std::string text = format_settings(app.settings, app.project);
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // The file is closed even after a failed write so the handle is released. An error reported by
    // the close also makes the result false.
    return std::fclose(file.release()) == 0 && written;
}

}  // namespace snaphound
