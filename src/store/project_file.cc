// Project operations over the open project file: Save, Load, New/Open,
// Save As, Delete and Clear.

#include "store/project_file.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/hunt_control.h"
#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "page/html_text.h"
#include "page/keyword_query.h"
#include "shell/app_state.h"
#include "store/file_copy.h"
#include "support/files.h"
#include "support/line_reader.h"
#include "support/text.h"

namespace snaphound {

namespace {

// The longest project path the library name is derived from.
constexpr std::size_t LIBRARY_PATH_SOURCE_MAX = 4086;
// The loading dialog is refreshed after this many counted lines.
constexpr long LOADING_REFRESH_LINES = 200;

void read_header(std::FILE* file, ProjectSettings& settings) {
    std::string line;
    while (read_line(file, line)) {
        if (line.find("BODY=") != std::string::npos)
            return;
        trim_right(line);
        apply_project_header_line(line, settings);
    }
}

// Adds one body line to the counters; returns false for a line that is not
// counted at all.
bool count_link(const LinkRecord& link, std::int64_t offset, AppState& app, bool& pending_seen) {
    HuntCounters& c = app.counters;
    if ((link.kind & KIND_PICTURE) &&
        ((link.kind & KIND_VERIFIED) || (link.status & STATUS_SAVED))) {
        ++c.verified;
    } else if (link.kind & KIND_PICTURE) {
        ++c.pictures;
    } else if (link.kind & KIND_MOVIE) {
        ++c.movies;
    } else if (link.kind & KIND_RESERVED) {
        return false;
    } else {
        if (link.kind & KIND_GALLERY)
            ++c.galleryPages;
        if (link.status & STATUS_BAD) {
            ++c.badLinks;
        } else if ((link.status & STATUS_VISITED) && (link.status & STATUS_UNRELATED)) {
            ++c.unrelated;
        } else if (link.status & STATUS_VISITED) {
            ++c.pagesVisited;
        } else if (!pending_seen) {
            pending_seen = true;
            app.hunt_file.scan_position = offset;
        }
        ++c.links;
    }
    return true;
}

void read_body(std::FILE* file, AppState& app) {
    std::string line;
    LinkRecord link;
    bool pending_seen = false;
    long since_refresh = 0;
    std::int64_t offset = ::ftello(file);
    while (read_line(file, line)) {
        const std::int64_t line_start = offset;
        offset = ::ftello(file);
        if (!parse_link_line(line, link))
            continue;
        app.url_set.insert(link.url, line_start);
        if (!count_link(link, line_start, app, pending_seen))
            continue;
        if (++since_refresh > LOADING_REFRESH_LINES) {
            app.ui.loading_progress(app.counters);
            since_refresh = 0;
        }
    }
}

// What New, Open and Delete leave behind of the previous project.
void forget_project_view(AppState& app) {
    app.project.url.clear();
    app.project.keywords.clear();
    app.url_field.clear();
    app.query_field.clear();
    for (HoundSlot& slot : app.slots) slot.statusText.clear();
    app.counters = HuntCounters{};
}

// Queued pictures and keyword hits point into the links just thrown away.
void drop_queued_links(AppState& app) {
    app.scheduler.picture_queue.clear();
    app.scheduler.keyword_hit_queue.clear();
}

}  // namespace

std::string library_path_for(const std::string& project_path) {
    const std::string path = project_path.substr(0, LIBRARY_PATH_SOURCE_MAX);
    return path.substr(0, path.find('.')) + ".lib";
}

bool write_project_header(AppState& app) {
    if (!open_hunt_file(app)) {
        app.ui.message_box("Error", "Unable to write Project File");
        return false;
    }
    parse_query_text(app.url_field, app.query_field, app.project);
    const std::string header = format_project_header(app.project);
    std::FILE* file = app.hunt_file.file.get();
    const bool written = std::fseek(file, 0, SEEK_SET) == 0 &&
                         std::fwrite(header.data(), 1, header.size(), file) == header.size();
    const bool closed = std::fclose(app.hunt_file.file.release()) == 0;
    if (!written || !closed) {
        app.ui.message_box("Error", "Unable to write Project File");
        return false;
    }
    return true;
}

bool load_project(AppState& app) {
    app.url_set.clear();
    app.library_lines.clear();
    app.counters = HuntCounters{};
    if (!open_hunt_file(app))
        return false;

    std::FILE* file = app.hunt_file.file.get();
    std::fseek(file, 0, SEEK_SET);
    read_header(file, app.project);
    app.hunt_file.scan_position = ::ftello(file);
    read_body(file, app);

    // The main window's fields show what was loaded, so that the next Save
    // writes the same address and query back.
    app.url_field = app.project.url;
    app.query_field = app.project.keywords;
    return true;
}

bool open_project(AppState& app, const std::string& path) {
    if (!app.project_path.empty())
        write_project_header(app);
    close_hunt_file(app);
    drop_queued_links(app);
    app.project_path = path;
    forget_project_view(app);
    const bool loaded = load_project(app);
    app.settings.modrep = 1;
    return loaded;
}

bool save_project_as(AppState& app, const std::string& path) {
    write_project_header(app);
    close_hunt_file(app);

    std::string new_path = path;
    if (new_path.find('.') == std::string::npos)
        new_path += ".src";
    const std::string old_path = app.project_path;
    copy_file_replacing(old_path, new_path);

    // When both projects share one library (cars.hnt and cars.bak) the
    // library is already where it belongs: deleting the target first would
    // lose it.
    const std::string old_library = library_path_for(old_path);
    const std::string new_library = library_path_for(new_path);
    if (old_library != new_library && !is_same_file(old_library, new_library)) {
        if (file_exists(old_library)) {
            copy_file_replacing(old_library, new_library);
        } else {
            ::unlink(new_library.c_str());
        }
    }
    app.project_path = new_path;
    return true;
}

bool delete_project(AppState& app) {
    app.library_lines.clear();
    app.url_set.clear();
    app.library_set.clear();
    close_hunt_file(app);
    drop_queued_links(app);
    const bool removed = ::unlink(app.project_path.c_str()) == 0;
    app.project_path = DEFAULT_PROJECT;
    app.hunt_file.scan_position = 0;
    forget_project_view(app);
    return removed;
}

bool clear_project(AppState& app) {
    if (app.running)
        stop_hunt(app);
    app.counters = HuntCounters{};
    app.hunt_file.scan_position = 0;
    app.settings.modrep = 1;
    app.url_set.clear();
    app.library_lines.clear();
    drop_queued_links(app);

    close_hunt_file(app);
    ::unlink(app.project_path.c_str());
    if (!write_project_header(app))
        return false;
    return open_hunt_file(app);
}

}  // namespace snaphound
