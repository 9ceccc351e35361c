#include "shell/vendor_service.h"

#include <cstdio>
#include <string>

#include "links/url_parts.h"
#include "page/html_text.h"
#include "shell/app_state.h"
#include "support/files.h"
#include "support/line_reader.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr std::string_view HEADER_END = "\r\n\r\n";

// ---- Report snippets ----

constexpr std::string_view BLOCK_MARK = "%%";
constexpr char BLOCK_END = '|';

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// What a line outside a block says: not an opening line, an opening line of
// a block to keep (its entry), or one of a block to drop (a number outside
// the table).
enum class Opening { None, Keep, Drop };

Opening block_opening(std::string_view line, std::size_t& entry) {
    const std::size_t mark = line.find(BLOCK_MARK);
    if (mark == npos)
        return Opening::None;
    const std::string_view rest = line.substr(mark + BLOCK_MARK.size());
    if (rest.size() < 3 || (rest[0] != '*' && rest[0] != '$'))
        return Opening::None;
    if (!is_digit(rest[1]) || !is_digit(rest[2]))
        return Opening::Drop;
    entry = static_cast<std::size_t>((rest[1] - '0') * 10 + (rest[2] - '0'));
    return entry < REPORT_SNIPPETS ? Opening::Keep : Opening::Drop;
}

// Reads a block's lines up to its closing line; false when the file ends
// first.
bool read_block(std::FILE* file, std::string& text) {
    std::string line;
    while (read_line(file, line)) {
        if (line.find(BLOCK_END) != std::string::npos)
            return true;
        text += line;
    }
    return false;
}

// ---- Upgrade file ----

// The index is saved under a name taken from an address: it must stay a
// plain file of the working directory.
bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('\0') == npos &&
           name.find('/') == npos;
}

bool write_whole_file(const std::string& name, std::string_view bytes) {
    FileHandle file = open_file(name, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    return std::fclose(file.release()) == 0 && written;
}

// ---- Vendor reply ----

constexpr const char* NEWS_CAPTION = "Newsflash from Hound HQ";
constexpr const char* MESSAGE_CAPTION = "Message from Hound HQ";

// A command's text runs to the next ';' or to the end of the line.
std::string text_until_semicolon(std::string_view text) {
    return std::string(text.substr(0, text.find(';')));
}

// "v,text;": the number and the text after the first ','; nothing when the
// ',' is missing.
bool split_number_and_text(std::string_view args, char separator, int& number, std::string& text) {
    const std::size_t comma = args.find(separator);
    if (comma == npos)
        return false;
    number = parse_leading_int(args);
    text = text_until_semicolon(args.substr(comma + 1));
    return true;
}

bool take_key(std::string_view& command, std::string_view key) {
    if (command.substr(0, key.size()) != key)
        return false;
    command.remove_prefix(key.size());
    return true;
}

void show_message(AppState& app, const char* caption, const std::string& text) {
    app.ui.message_box(caption, text);
}

// Acts on one command (the line after '#'); false for BYE, which ends the
// reading.
bool run_vendor_command(AppState& app, std::string_view command) {
    GlobalSettings& settings = app.settings;
    int number = 0;
    std::string text;
    if (take_key(command, "NEWS=")) {
        if (split_number_and_text(command, ',', number, text) && number > settings.news) {
            show_message(app, NEWS_CAPTION, text);
            settings.news = number;
        }
    } else if (take_key(command, "MESSAGE=")) {
        show_message(app, MESSAGE_CAPTION, text_until_semicolon(command));
    } else if (take_key(command, "MESSAGEV=")) {
        if (split_number_and_text(command, ',', number, text) && number < RUNNING_VERSION)
            show_message(app, MESSAGE_CAPTION, text);
    } else if (take_key(command, "MESSAGEVEQ=")) {
        if (split_number_and_text(command, ',', number, text) && number == RUNNING_VERSION)
            show_message(app, MESSAGE_CAPTION, text);
    } else if (take_key(command, "VER1=")) {
        settings.lastwarn = parse_leading_int(command);
        if (settings.lastwarn > RUNNING_VERSION &&
            split_number_and_text(command, ';', number, text))
            show_message(app, MESSAGE_CAPTION, text);
    } else if (take_key(command, "VERSION=")) {
        settings.version = parse_leading_int(command.substr(0, 3));
    } else if (take_key(command, "UPGRADE=")) {
        number = parse_leading_int(command);
        if (settings.upgrade < number) {
            settings.upgradenew = number;
            app.scheduler.service_fetch_pending = true;
        }
    } else if (take_key(command, "BYE")) {
        app.ui.request_exit();
        return false;
    }
    return true;
}

// ---- Upgrade command ----

constexpr const char* UPGRADE_PROGRAM = "upgrade.exe";
constexpr const char* UPGRADE_REPLACEMENT = "upgrade.new";
constexpr const char* PRODUCT_NAME = "Snaphound";
constexpr const char* VERSION_TEXT = "1.04";
constexpr const char* BUILD_TEXT = "005";
constexpr const char* PRODUCT_CODE = "SH";
constexpr const char* INSTALL_ERROR_CAPTION = "Install Error";
constexpr const char* INSTALL_ERROR_TEXT = "Unable to execute the upgrade file, please try again.";

// The downloads live beside the upgrade index; without an index address
// there is nowhere to download from and the fields stay empty.
std::string download_directory(const std::string& index_url) {
    if (index_url.empty())
        return {};
    const std::size_t host = index_url.find("//");
    const std::size_t path_start = host == std::string::npos ? 0 : host + 2;
    const std::size_t slash = index_url.rfind('/');
    if (slash == std::string::npos || slash < path_start)
        return index_url + "/";
    return index_url.substr(0, slash + 1);
}

std::string download_address(const std::string& directory, const char* file) {
    return directory.empty() ? std::string() : directory + file;
}

}  // namespace

bool load_snippets(AppState& app) {
    FileHandle file = open_file(SNIPPET_FILE, "rb");
    if (!file)
        return false;
    std::string line;
    while (read_line(file.get(), line)) {
        std::size_t entry = 0;
        const Opening opening = block_opening(trimmed_right(line), entry);
        if (opening == Opening::None)
            continue;
        std::string text;
        if (!read_block(file.get(), text))
            break;  // an unclosed last block is dropped
        if (opening == Opening::Keep)
            app.snippets[entry] = std::move(text);
    }
    return true;
}

bool save_upgrade_file(AppState& app, std::string_view url, std::string_view response) {
    const std::size_t slash = url.rfind('/');
    if (slash == npos)
        return false;
    const std::string_view name = trimmed_text(url.substr(slash + 1));
    if (!is_plain_file_name(name))
        return false;
    const std::size_t header_end = response.find(HEADER_END);
    if (header_end == npos)
        return false;
    const std::string file_name(name);
    // Removed first so that a link standing in its place is replaced, not
    // written through.
    std::remove(file_name.c_str());
    if (!write_whole_file(file_name, response.substr(header_end + HEADER_END.size()))) {
        app.ui.message_box("Error", "Unable to write upgrade file");
        return false;
    }
    return true;
}

void process_vendor_reply(AppState& app, std::string_view response) {
    bool first = true;
    while (true) {
        const std::size_t line_end = response.find('\n');
        if (line_end == npos)
            break;  // a last line without LF is not a complete command
        std::string_view line = response.substr(0, line_end);
        response.remove_prefix(line_end + 1);
        if (!first)
            while (!line.empty() && is_space_char(line.front())) line.remove_prefix(1);
        first = false;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() != '#')
            continue;
        if (!run_vendor_command(app, line.substr(1)))
            break;
    }
    app.vendor_reply_processed = true;
}

bool is_vendor_reply_address(const AppState& app, std::string_view url) {
    const std::string domain = host_to_connect(app.settings.vendor_message_url, "");
    return !domain.empty() && url.find(domain) != npos && url.find("cgi") != npos;
}

std::string upgrade_parameters(const AppState& app) {
    const std::string version = format_text("%s.%s", VERSION_TEXT, BUILD_TEXT);
    const std::string directory = download_directory(app.settings.vendor_index_url);
    const std::string first = download_address(directory, "upgrade1.dat");
    const std::string second = download_address(directory, "upgrade2.dat");
    const std::string third = download_address(directory, "upgrade3.dat");
    return format_text("TITLE=Snaphound Upgrade;NAME=%s;C=Snaphound,%s;", PRODUCT_NAME,
                       version.c_str()) +
           format_text("CONTROL=%s;CONTROL=%s;CONTROL=%s;CODE=%s", first.c_str(), second.c_str(),
                       third.c_str(), PRODUCT_CODE);
}

bool run_upgrade(AppState& app) {
    // rename replaces the old program in one step; if it fails the old one
    // stays usable.
    if (file_exists(UPGRADE_REPLACEMENT))
        std::rename(UPGRADE_REPLACEMENT, UPGRADE_PROGRAM);
    const std::string program = std::string("./") + UPGRADE_PROGRAM;
    const bool started =
        app.launcher != nullptr && app.launcher->start_detached(program, {upgrade_parameters(app)});
    if (!started)
        app.ui.message_box(INSTALL_ERROR_CAPTION, INSTALL_ERROR_TEXT);
    return started;
}

}  // namespace snaphound
