// Reset Project. The new body is built in a file of its own beside the
// project and renamed over the project only when complete, so the project
// file is at every moment either the old project or the whole new one.
// "shound.tmp" is the scratch copy the old lines are read from; it holds the
// old project for as long as the reset runs.

#include "links/reset_project.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/hunt_control.h"
#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "page/html_text.h"
#include "shell/app_state.h"
#include "store/file_copy.h"
#include "store/project_file.h"
#include "store/url_library.h"
#include "support/files.h"
#include "support/line_reader.h"

namespace snaphound {

namespace {

constexpr const char* SCRATCH_FILE = "shound.tmp";

void stop_running_hunt(AppState& app) {
    if (!app.running)
        return;
    app.scheduler.halt = true;
    stop_hunt(app);
    app.scheduler.halt = false;
}

void forget_links(AppState& app) {
    app.hunt_file.scan_position = 0;
    app.counters = HuntCounters{};
    app.settings.modrep = 1;
    app.url_set.clear();
    app.scheduler.picture_queue.clear();
    app.scheduler.keyword_hit_queue.clear();
    close_hunt_file(app);
}

// The scratch copy shares the project's inode when the file system allows
// it; otherwise it is a byte copy. Either way the project itself stays.
FileHandle open_scratch_copy(const std::string& project_path) {
    ::unlink(SCRATCH_FILE);
    if (::link(project_path.c_str(), SCRATCH_FILE) != 0 &&
        !copy_file_replacing(project_path, SCRATCH_FILE)) {
        return nullptr;
    }
    return open_file(SCRATCH_FILE, "rb");
}

bool keeps_link(const LinkRecord& link, const AppState& app) {
    if (link.kind & KIND_RESERVED)
        return false;
    if (link.status & (STATUS_BAD | STATUS_UNRELATED))
        return false;
    return !app.url_set.contains(link.url);
}

// Makes a kept link pending again; returns false when the write failed.
bool append_pending_link(AppState& app, LinkRecord& link, bool& page_seen) {
    link.kind &= ~(KIND_VERIFIED | KIND_GALLERY);
    link.status &= ~(STATUS_VISITED | STATUS_TIMED_OUT | STATUS_SAVED);
    const std::int64_t offset = append_link_line(app, link);
    if (offset < 0)
        return false;
    app.url_set.insert(link.url, offset);
    if (link.kind & KIND_PICTURE) {
        ++app.counters.pictures;
    } else if (link.kind & KIND_MOVIE) {
        ++app.counters.movies;
    } else {
        ++app.counters.links;
        if (!page_seen) {
            page_seen = true;
            app.hunt_file.scan_position = offset;
        }
    }
    return true;
}

bool copy_kept_links(AppState& app, std::FILE* scratch, std::int64_t& first_page) {
    std::string line;
    LinkRecord link;
    bool page_seen = false;
    while (read_line(scratch, line)) {
        if (line.empty() || line.back() != '\n')
            continue;
        trim_right(line);
        if (!parse_link_line(line, link) || !keeps_link(link, app))
            continue;
        if (!append_pending_link(app, link, page_seen))
            return false;
    }
    first_page = page_seen ? app.hunt_file.scan_position : -1;
    return !std::ferror(scratch);
}

// Gives up the half-built file; the project file was never touched.
bool abandon_reset(AppState& app, const std::string& project_path, const std::string& build_path) {
    close_hunt_file(app);
    ::unlink(build_path.c_str());
    ::unlink(SCRATCH_FILE);
    app.project_path = project_path;
    load_project(app);
    return false;
}

}  // namespace

bool reset_hunt_file(AppState& app) {
    stop_running_hunt(app);
    forget_links(app);

    const std::string project_path = app.project_path;
    FileHandle scratch = open_scratch_copy(project_path);
    if (!scratch) {
        ::unlink(SCRATCH_FILE);
        app.ui.message_box("Error", "Error reading temporary file 'shound.tmp'");
        load_project(app);
        return false;
    }

    // The new project is built under its own name; the library path does not
    // change, since the name only grows after its first '.'.
    const std::string build_path = project_path + ".new";
    ::unlink(build_path.c_str());
    app.project_path = build_path;
    if (!open_hunt_file(app)) {
        scratch.reset();
        return abandon_reset(app, project_path, build_path);
    }
    if (app.project.uselib || app.project.updatelib)
        load_library_into_hunt(app);

    std::int64_t first_page = -1;
    const bool copied = copy_kept_links(app, scratch.get(), first_page);
    scratch.reset();
    const bool closed = std::fclose(app.hunt_file.file.release()) == 0;
    if (!copied || !closed || std::rename(build_path.c_str(), project_path.c_str()) != 0) {
        return abandon_reset(app, project_path, build_path);
    }
    ::unlink(SCRATCH_FILE);
    app.project_path = project_path;

    // Reopened at once so that the hunt starts from the first pending page.
    if (!open_hunt_file(app))
        return false;
    if (first_page >= 0)
        app.hunt_file.scan_position = first_page;
    return true;
}

}  // namespace snaphound
