// The URL library beside each project: one LibraryLine per page that held
// pictures or movies. The part of a library line before "<7>" is a hunt link
// line, so merging copies that part into the hunt file unchanged.

#include "store/url_library.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hound_slot.h"
#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "page/html_text.h"
#include "shell/app_state.h"
#include "store/project_file.h"
#include "support/files.h"
#include "support/line_reader.h"
#include "support/text.h"

namespace snaphound {

namespace {

// Page titles and server headers are foreign text: a line break inside one
// would split the entry into two broken lines.
std::string single_line(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string now_text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return format_text("%02i/%02i/%02i %02i:%02i:%02i", local.tm_mday, local.tm_mon + 1,
                       local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
}

bool has_source_page(const std::string& source) {
    return !source.empty() && source != NO_SOURCE;
}

std::string library_line(const AppState& app, const LinkRecord& record, bool from_picture) {
    const std::string title = single_line(record.title);
    const std::string url = single_line(from_picture ? record.source : record.url);
    const std::string source = from_picture ? std::string() : single_line(record.source);
    const std::string modified = single_line(app.last_modified);
    const HuntCounters& c = app.counters;
    return format_text(
        "%-50.50s<1>%s<2>%5i<3>%5i<4>%5i<5>%5i<6>%s<7>%li<8>%li<9>%li<10>%li<11>%s"
        "<12>%li<13>%s\n",
        title.c_str(), url.c_str(), 0, static_cast<int>(STATUS_IN_LIBRARY), 0, 0, source.c_str(),
        c.pagePictures, c.pageMovies, 0L, c.pageLinks, now_text().c_str(), app.last_content_size,
        modified.c_str());
}

// The address between "<1>" and "<2>", empty when the line has none.
std::string_view library_address(std::string_view line) {
    const std::size_t start = line.find("<1>");
    if (start == std::string_view::npos)
        return {};
    const std::size_t end = line.find("<2>", start + 3);
    if (end == std::string_view::npos)
        return {};
    return line.substr(start + 3, end - start - 3);
}

}  // namespace

void add_library_entry(AppState& app, HoundSlot& slot, bool from_picture) {
    if (!slot.link)
        return;
    LinkRecord& record = *slot.link;
    if (app.project_path.empty() || !app.project.updatelib)
        return;
    if ((record.kind & KIND_RESERVED) || record.url.find("ftpsearch.") != std::string::npos)
        return;

    if (!from_picture) {
        if (app.hunt_mode != HuntMode::Hunt || app.project.verify || app.project.download)
            return;
    } else {
        if (!has_source_page(record.source) || app.library_set.contains(record.source))
            return;
        app.library_set.insert(record.source, 0);
    }

    FileHandle file = open_file(library_path_for(app.project_path), "ab");
    if (!file)
        return;
    const std::string line = library_line(app, record, from_picture);
    std::fwrite(line.data(), 1, line.size(), file.get());
    record.status |= STATUS_IN_LIBRARY;
}

void load_library_into_hunt(AppState& app) {
    if (app.project_path.empty() || app.hunt_mode != HuntMode::Hunt)
        return;
    if (!app.project.uselib && !app.project.updatelib)
        return;
    FileHandle library = open_file(library_path_for(app.project_path), "rb");
    if (!library || !open_hunt_file(app))
        return;

    std::string line;
    LinkRecord link;
    while (read_line(library.get(), line)) {
        trim_right(line);
        const std::string_view address = library_address(line);
        if (address.empty() || app.url_set.contains(address))
            continue;
        app.url_set.insert(address, OFFSET_NO_LINE);
        const std::size_t cut = line.find("<7>");
        if (cut == std::string::npos || !app.project.uselib)
            continue;
        // The part before "<7>" is a link line. A damaged entry whose first
        // part is none would be stored as junk yet counted as a link.
        if (!parse_link_line(std::string_view(line).substr(0, cut), link))
            continue;
        if (append_link_line(app, link) >= 0)
            ++app.counters.links;
    }
}

std::vector<std::string> read_library_chain(const std::string& library_path) {
    std::vector<std::string> chain;
    FileHandle file = open_file(library_path, "rb");
    if (!file)
        return chain;
    std::string line;
    while (read_line(file.get(), line)) {
        if (line.find("<13>") == std::string::npos)
            continue;
        trim_right(line);
        chain.push_back(line);
    }
    return chain;
}

bool write_library_chain(AppState& app, const std::vector<std::string>& chain) {
    const std::string path = library_path_for(app.project_path);
    std::string text;
    for (const std::string& entry : chain) {
        if (entry.empty())
            continue;
        text += single_line(entry);
        text += '\n';
    }
    if (text.empty()) {
        ::unlink(path.c_str());
        return true;
    }
    // Written aside and renamed, so a failed write leaves the old library.
    const std::string partial = path + ".partial";
    FileHandle file = open_file(partial, "wb");
    bool written = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    if (file)
        written = (std::fclose(file.release()) == 0) && written;
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        ::unlink(partial.c_str());
        app.ui.message_box("Error", "Unable To Write Library database file");
        return false;
    }
    return true;
}

}  // namespace snaphound
