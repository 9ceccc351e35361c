// Saving pictures: the download directory's Skip, Overwrite and Rename
// choices, and writing the body of a finished download.

#include "engine/picture_saving.h"

#include <algorithm>
#include <cstdio>

#include "engine/hunt_control.h"
#include "engine/hunt_display.h"
#include "engine/picture_check.h"
#include "links/hunt_file_ops.h"
#include "shell/app_state.h"
#include "support/files.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr std::string_view HEADER_END = "\r\n\r\n";
// Rename gives up after this many taken candidates rather than search forever.
constexpr int RENAME_ATTEMPTS = 99999;
constexpr std::size_t RENAME_NAME_WIDTH = 8;

std::optional<std::string> download_directory(const AppState& app) {
    std::string directory = app.project.directory;
    // A longer directory cut to its first 250 characters would be some other
    // directory, or no directory at all: nothing is saved then.
    if (directory.size() > DOWNLOAD_DIRECTORY_MAX)
        return std::nullopt;
    if (directory.find('\0') != std::string::npos)
        return std::nullopt;
    // The name is joined straight to the directory; a hand-edited project may
    // lack the separator, and the picture would then land beside the directory.
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory;
}

// The text after the address's last "/", when it can only name a file inside
// the download directory.
std::optional<std::string> picture_file_name(std::string_view url) {
    const std::size_t slash = url.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = url.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return std::string(name);
}

std::string_view received_bytes(const HoundSlot& hound) {
    const std::size_t n = std::min(hound.received, hound.buffer.size());
    return std::string_view(hound.buffer.data(), n);
}

// The first Rename candidate for `name` that no file in `directory` holds;
// nullopt when every candidate is taken.
std::optional<std::string> free_rename_path(const std::string& directory, std::string_view name,
                                            std::string_view url) {
    for (int n = 1; n <= RENAME_ATTEMPTS; ++n) {
        std::string candidate = directory + rename_candidate(name, url, n);
        if (!file_exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool write_whole_file(const std::string& path, std::string_view bytes) {
    FileHandle file = open_file(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing flushes: a full disk shows here, not in the write.
    const bool closed = std::fclose(file.release()) == 0;
    return written && closed;
}

}  // namespace

std::optional<std::string> picture_path(const AppState& app, std::string_view url) {
    const std::optional<std::string> directory = download_directory(app);
    const std::optional<std::string> name = picture_file_name(url);
    if (!directory || !name)
        return std::nullopt;
    if (directory->size() + name->size() >= PICTURE_PATH_LIMIT)
        return std::nullopt;
    return *directory + *name;
}

void store_picture_line(AppState& app, LinkRecord& link) {
    if (link.offset >= 1) {
        rewrite_link_line(app, link);
        return;
    }
    const std::int64_t offset = append_link_line(app, link);
    if (offset >= 1)
        link.offset = offset;
}

std::string rename_candidate(std::string_view file_name, std::string_view url, int n) {
    const std::string_view stem = file_name.substr(0, file_name.find('.'));
    const std::string suffix = format_text("_%i", n);
    const std::size_t keep =
        suffix.size() < RENAME_NAME_WIDTH ? RENAME_NAME_WIDTH - suffix.size() : 0;
    std::string name(stem.substr(0, keep));
    name += suffix;
    replace_all_repeatedly(name, "__", "_", false);
    // Whatever the address called it (".jpeg", ".JPG"), a renamed picture
    // gets one of the two extensions the probes know.
    name += contains_nocase(url, ".gif") ? ".gif" : ".jpg";
    return name;
}

bool existing_file_check(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return false;
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    if (!hound.link)
        return false;
    LinkRecord& link = *hound.link;
    const std::optional<std::string> path = picture_path(app, link.url);
    if (!path || !file_exists(*path))
        return false;

    hound_status(app, slot, "Duplicate Filename (Skipped)");
    ++app.counters.verified;
    link.status |= STATUS_SAVED;
    store_picture_line(app, link);
    close_slot(app, slot);
    return true;
}

void save_picture(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return;
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    if (!hound.link)
        return;
    LinkRecord& link = *hound.link;

    const std::string_view data = received_bytes(hound);
    const std::size_t header_end = picture_header_end(data);
    if (header_end == std::string_view::npos)
        return;
    const std::string_view body = data.substr(header_end + HEADER_END.size());

    const std::optional<std::string> wanted = picture_path(app, link.url);
    if (!wanted)
        return;
    std::string path = *wanted;
    bool writable = true;
    if (!app.project.overwrite && file_exists(path)) {
        const std::string directory = *download_directory(app);
        const std::optional<std::string> renamed =
            free_rename_path(directory, std::string_view(path).substr(directory.size()), link.url);
        if (renamed)
            path = *renamed;
        else
            writable = false;
    }
    if (!writable || !write_whole_file(path, body)) {
        app.ui.message_box("Error", format_text("Unable to write to %s", path.c_str()));
        return;
    }

    hound_status(app, slot, format_text("Saved '%s'", path.c_str()));
    link.status |= STATUS_SAVED;
    store_picture_line(app, link);
    ++app.counters.verified;
    refresh_counters(app);
}

}  // namespace snaphound
