#include "links/hunt_file_ops.h"

#include <sys/types.h>

#include <cstdio>
#include <memory>

#include "links/link_line.h"
#include "shell/app_state.h"
#include "store/project_file.h"
#include "support/line_reader.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr std::size_t REWRITE_URL_MAX = 999;

// Creates a missing project file holding only a header. "x" refuses to touch
// a file that exists but could not be opened for reading and writing, so an
// unreadable project is never truncated.
bool create_project_file(const AppState& app) {
    FileHandle file = open_file(app.project_path, "wbx");
    if (!file)
        return false;
    const std::string header = format_project_header(app.project);
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    written = std::fclose(file.release()) == 0 && written;
    if (!written)
        std::remove(app.project_path.c_str());
    return written;
}

// The offset just past the first line containing "BODY=", or the end of the
// file when there is none.
std::int64_t find_body_start(std::FILE* file) {
    if (fseeko(file, 0, SEEK_SET) != 0)
        return 0;
    std::string line;
    while (read_line(file, line))
        if (line.find("BODY=") != std::string::npos)
            break;
    const off_t position = ftello(file);
    return position < 0 ? 0 : static_cast<std::int64_t>(position);
}

bool write_all(std::FILE* file, const std::string& bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fflush(file) == 0 && written;
}

// Makes sure the file, `end` bytes long, ends in LF: a last line cut off by an
// interrupted write is closed so the next line starts on its own. Leaves the
// position at the (new) end, which it returns; -1 on failure.
std::int64_t close_open_last_line(HuntFile& hunt_file, std::int64_t end) {
    std::FILE* file = hunt_file.file.get();
    if (!hunt_file.ends_with_line_end && end > 0) {
        if (fseeko(file, static_cast<off_t>(end - 1), SEEK_SET) != 0)
            return -1;
        const int last = std::fgetc(file);
        if (fseeko(file, static_cast<off_t>(end), SEEK_SET) != 0)
            return -1;
        if (last != '\n') {
            if (!write_all(file, "\n"))
                return -1;
            ++end;
        }
    }
    hunt_file.ends_with_line_end = true;
    return end;
}

// True when a line of `length` bytes written at `offset` stays inside the line
// that starts there: no LF comes before its last byte. A last line without LF
// may grow, since nothing follows it.
bool old_line_holds(std::FILE* file, std::int64_t offset, std::size_t length) {
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const int c = getc_unlocked(file);
        if (c == EOF)
            return true;
        if (c == '\n')
            return false;
    }
    return true;
}

std::string trimmed_source(const std::string& source) {
    auto padding = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = source.size();
    while (begin < end && padding(source[begin])) ++begin;
    while (end > begin && padding(source[end - 1])) --end;
    return source.substr(begin, end - begin);
}

bool is_keyword_hit(const AppState& app, const LinkRecord& link) {
    const std::string* keyword = app.keyword_list.first();
    if (keyword == nullptr || keyword->empty() || link.title.empty())
        return false;
    return contains_nocase(link.url, *keyword) || contains_nocase(link.title, *keyword);
}

}  // namespace

bool open_hunt_file(AppState& app) {
    HuntFile& hunt_file = app.hunt_file;
    if (hunt_file.is_open())
        return true;
    FileHandle file = open_file(app.project_path, "r+b");
    if (!file && create_project_file(app))
        file = open_file(app.project_path, "r+b");
    if (!file) {
        app.ui.message_box("Error",
                           format_text("Unable to open file '%s'", app.project_path.c_str()));
        return false;
    }
    hunt_file.file = std::move(file);
    hunt_file.body_start = find_body_start(hunt_file.file.get());
    hunt_file.scan_position = hunt_file.body_start;
    hunt_file.ends_with_line_end = false;
    return true;
}

void close_hunt_file(AppState& app) {
    app.hunt_file.file.reset();
    app.hunt_file.body_start = 0;
    app.hunt_file.ends_with_line_end = false;
}

std::int64_t append_link_line(AppState& app, const LinkRecord& record) {
    HuntFile& hunt_file = app.hunt_file;
    if (!hunt_file.is_open())
        return -1;
    std::FILE* file = hunt_file.file.get();
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    if (end < 0)
        return -1;
    const std::int64_t offset = close_open_last_line(hunt_file, end);
    if (offset < 0)
        return -1;
    if (!write_all(file, format_link_line(record))) {
        hunt_file.ends_with_line_end = false;
        return -1;
    }
    app.settings.modrep = 1;
    return offset;
}

void rewrite_link_line(AppState& app, const LinkRecord& record) {
    HuntFile& hunt_file = app.hunt_file;
    if (!hunt_file.is_open())
        return;
    if (record.offset < 1 || (record.kind & (KIND_SERVICE | KIND_SEED)))
        return;
    if (record.offset < hunt_file.body_start)
        return;  // never into the header

    LinkRecord stored;
    copy_link_record(record, stored);
    if (stored.url.size() > REWRITE_URL_MAX)
        stored.url.resize(REWRITE_URL_MAX);
    stored.source = trimmed_source(stored.source);
    const std::string line = format_link_line(stored);

    // The record should hold exactly the texts read from its line, which makes
    // the new line as long as the old one. Should it not (a line changed
    // behind our back, an offset that is not a line start), the old line is
    // left alone rather than letting the new one run into the next line.
    std::FILE* file = hunt_file.file.get();
    if (!old_line_holds(file, record.offset, line.size()))
        return;
    if (fseeko(file, static_cast<off_t>(record.offset), SEEK_SET) != 0)
        return;
    if (!write_all(file, line))
        hunt_file.ends_with_line_end = false;
    app.settings.modrep = 1;
}

std::int64_t store_admitted_link(AppState& app, const std::string& page_url, LinkRecord link) {
    link.source = page_url.empty() ? std::string(NO_SOURCE) : page_url;
    const bool waits_for_check = (link.kind & KIND_PICTURE) && !(link.kind & KIND_VERIFIED) &&
                                 (app.project.verify || app.project.download) &&
                                 app.hunt_mode == HuntMode::Hunt;
    std::int64_t offset = OFFSET_UNWRITTEN;
    if (waits_for_check) {
        auto queued = std::make_unique<LinkRecord>();
        copy_link_record(link, *queued);
        queued->offset = OFFSET_UNWRITTEN;
        app.scheduler.picture_queue.push_back(std::move(queued));
    } else {
        offset = append_link_line(app, link);
        // Not in the file, so not known: the address may be found and stored
        // again once the file can be written.
        if (offset < 0)
            return -1;
    }

    const bool page_link = !(link.kind & (KIND_PICTURE | KIND_MOVIE));
    if (page_link && is_keyword_hit(app, link)) {
        auto hit = std::make_unique<LinkRecord>();
        hit->offset = offset;
        app.scheduler.keyword_hit_queue.push_back(std::move(hit));
    }
    app.url_set.insert(link.url, offset);
    return offset;
}

}  // namespace snaphound
