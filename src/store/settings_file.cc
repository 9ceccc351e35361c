// "shound.ini": one "key=value" line per setting. Keys are found by
// containment in a fixed order and the value starts after the line's first
// '=', so a value may itself hold '=' (a browser path, an address).

#include "store/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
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

enum class Key {
    vendormsgaddr,
    vendoridxaddr,
    packcount,
    browser,
    directory,
    project,
    proxy,
    lastfind,
    port,
    timeout,
    sort,
    limit,
    search,
    recurse,
    pic,
    movie,
    maxx,
    maxy,
    verify,
    skip,
    lastwarn,
    version,
    download,
    overwrite,
    upgrade,
    upgradenew,
    news,
    next,
    modrep,
    exclude
};

struct SettingsKey {
    std::string_view text;
    Key key;
};

// The vendor addresses come first: their values are web addresses, whose
// query strings may well hold "port=", "version=" or "next=", and the first
// key found anywhere in a line decides.
constexpr std::array<SettingsKey, 30> SETTINGS_KEYS = {{
    {"vendormsgaddr=", Key::vendormsgaddr},
    {"vendoridxaddr=", Key::vendoridxaddr},
    {"packcount=", Key::packcount},
    {"browser=", Key::browser},
    {"directory=", Key::directory},
    {"project=", Key::project},
    {"proxy=", Key::proxy},
    {"lastfind=", Key::lastfind},
    {"port=", Key::port},
    {"timeout=", Key::timeout},
    {"sort=", Key::sort},
    {"limit=", Key::limit},
    {"search=", Key::search},
    {"recurse=", Key::recurse},
    {"pic=", Key::pic},
    {"movie=", Key::movie},
    {"maxx=", Key::maxx},
    {"maxy=", Key::maxy},
    {"verify=", Key::verify},
    {"skip=", Key::skip},
    {"lastwarn=", Key::lastwarn},
    {"version=", Key::version},
    {"download=", Key::download},
    {"overwrite=", Key::overwrite},
    {"upgrade=", Key::upgrade},
    {"upgradenew=", Key::upgradenew},
    {"news=", Key::news},
    {"next=", Key::next},
    {"modrep=", Key::modrep},
    {"exclude=", Key::exclude},
}};

std::string* text_setting(Key key, GlobalSettings& g, ProjectSettings& p) {
    switch (key) {
        case Key::vendormsgaddr:
            return &g.vendor_message_url;
        case Key::vendoridxaddr:
            return &g.vendor_index_url;
        case Key::browser:
            return &g.browser;
        case Key::directory:
            return &p.directory;
        case Key::project:
            return &g.project;
        case Key::proxy:
            return &g.proxy;
        case Key::lastfind:
            return &g.lastfind;
        case Key::exclude:
            return &g.exclude;
        default:
            return nullptr;
    }
}

int* numeric_setting(Key key, GlobalSettings& g, ProjectSettings& p) {
    switch (key) {
        case Key::packcount:
            return &g.packcount;
        case Key::port:
            return &g.port;
        case Key::timeout:
            return &g.timeout;
        case Key::sort:
            return &g.sort;
        case Key::limit:
            return &p.limit;
        case Key::search:
            return &p.search;
        case Key::recurse:
            return &p.recurse;
        case Key::pic:
            return &p.pic;
        case Key::movie:
            return &p.movie;
        case Key::maxx:
            return &p.maxx;
        case Key::maxy:
            return &p.maxy;
        case Key::verify:
            return &p.verify;
        case Key::skip:
            return &p.skip;
        case Key::lastwarn:
            return &g.lastwarn;
        case Key::version:
            return &g.version;
        case Key::download:
            return &p.download;
        case Key::overwrite:
            return &p.overwrite;
        case Key::upgrade:
            return &g.upgrade;
        case Key::upgradenew:
            return &g.upgradenew;
        case Key::news:
            return &g.news;
        case Key::next:
            return &g.next;
        case Key::modrep:
            return &g.modrep;
        default:
            return nullptr;
    }
}

// A hand-edited file may hold anything; the Hound table has 20 slots and a
// picture size must fit the project header's four columns.
void clamp_read_value(Key key, int& value) {
    if (key == Key::packcount)
        value = std::clamp(value, 1, 20);
    if (key == Key::maxx || key == Key::maxy)
        value = std::clamp(value, 0, 9999);
}

void append_text_if_set(std::string& out, const char* key, const std::string& value) {
    if (value.empty())
        return;
    out += key;
    out += value;
    out += '\n';
}

}  // namespace

void apply_settings_line(std::string_view line, GlobalSettings& global, ProjectSettings& project) {
    for (const SettingsKey& entry : SETTINGS_KEYS) {
        if (line.find(entry.text) == std::string_view::npos)
            continue;
        const std::string_view value = line.substr(line.find('=') + 1);
        if (std::string* text = text_setting(entry.key, global, project)) {
            *text = std::string(value);
        } else if (int* number = numeric_setting(entry.key, global, project)) {
            *number = parse_leading_int(value);
            clamp_read_value(entry.key, *number);
        }
        return;
    }
}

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
    out += "exclude=" + g.exclude + "\n";
    append_text_if_set(out, "vendormsgaddr=", g.vendor_message_url);
    append_text_if_set(out, "vendoridxaddr=", g.vendor_index_url);
    return out;
}

void read_settings(AppState& app) {
    FileHandle file = open_file(SETTINGS_FILE, "rb");
    if (!file)
        return;
    std::string line;
    while (read_line(file.get(), line)) {
        trim_right(line);
        apply_settings_line(line, app.settings, app.project);
    }
}

bool write_settings(AppState& app) {
    FileHandle file = open_file(SETTINGS_FILE, "wb");
    if (!file) {
        app.ui.message_box("Error", format_text("Unable to open file '%s'", SETTINGS_FILE));
        return false;
    }
    const std::string text = format_settings(app.settings, app.project);
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    return std::fclose(file.release()) == 0 && written;
}

}  // namespace snaphound
