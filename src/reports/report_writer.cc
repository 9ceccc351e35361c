/*
 * Turns the project's link lines into HTML reports. write_reports chooses the mode. Full mode
 * creates all eight files, writes every opening, and then reads the project once through
 * read_link_lines. It sends each parsed line to the report that its category picks and counts it
 * there. It then closes every file and writes the index page from the counts. Find mode writes
 * only the media lines whose title or address matches a keyword. ReadingGuard restores the scan
 * position around either read. Each insert_snippet call advances the shared `next` counter, so the
 * order in which pages are written decides which number each snippet shows.
 */
#include "reports/report_writer.h"

#include <sys/types.h>

#include <array>
#include <string>

#include "links/hunt_file_ops.h"
#include "links/link_record.h"
#include "reports/keyword_find.h"
#include "shell/app_state.h"
#include "support/files.h"
#include "support/line_reader.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr const char* PROGRAM_NAME = "Snaphound";
constexpr const char* PROGRAM_VERSION = "1.04";
constexpr long PROGRESS_EVERY = 100;

// Column widths of the tables, in stored characters.
constexpr std::size_t PAGE_TITLE_COLUMN = 50;
// The title is cut to 29 so that dots_to(29, 30) still leaves one dot before the size column.
constexpr std::size_t PICTURE_TITLE_MAX = 29;
constexpr std::size_t PICTURE_TITLE_COLUMN = 30;
// The size column ends at 30 + 1 + 15 = 46, which matches the dashes of the pictures table head.
constexpr std::size_t PICTURE_SIZE_COLUMN_END = 46;
constexpr std::size_t ADDRESS_SHOWN_MAX = 60;

// Fixed texts of one output file. write_opening writes them in field order, and `table` picks the
// header lines.
struct ReportFile {
    const char* name;
    const char* page_title;
    const char* heading;
    const char* description;  // null: none
    TableType table;
};

// The eight reports of the full mode, in the order their heads are written.
enum Report { PIC, VERIFIED, MOVIE, DOWNLOAD, LINKS, PENDING, BAD, OTHER, REPORT_COUNT };

// Indexed by Report, so FULL_REPORTS[report], files[report] and counts[report] all refer to the
// same file.
constexpr std::array<ReportFile, REPORT_COUNT> FULL_REPORTS = {{
    {"pic.htm", "Image Fles", "<a NAME=\"pic\"></a>Image Files<br><br>\n", nullptr,
     TableType::Pictures},
    {"verified.htm", "Verified Image Fles", "<a NAME=\"pic\"></a>Verified Image Files<br><br>\n",
     nullptr, TableType::Pictures},
    {"movie.htm", "Movie Files", "<a NAME=\"movie\"></a>Movie Files<br><br>\n", nullptr,
     TableType::Pictures},
    {"download.htm", "Downloaded Images", "Downloaded Images<br><br>\n", nullptr,
     TableType::Downloads},
    {"links.htm", "Web Page Links", "Web Page Links<br><br>\n",
     "The following links have been visited, and contain one or more of the specified "
     "keywords.<br><br>\n",
     TableType::Pages},
    {"pending.htm", "Pending Links", "Pending Links<br><br>\n",
     "The following links have yet to be visited.<br><br>\n", TableType::Pages},
    {"bad.htm", "Bad Links", "Bad Links<br><br>\n",
     "The following links are either Invalid, or could not be reached at the time of the "
     "hunt.<br><br>\n",
     TableType::Pages},
    {"other.htm", "Unrelated Links", "Unrelated Links<br><br>\n",
     "The following links have been found, but are either unrelated to the select topic, or "
     "are frame initialization pages with no real content.<br><br>\n",
     TableType::Pages},
}};

// The files are created in this order, so a failure leaves the same ones
// replaced as it always has.
constexpr std::array<Report, REPORT_COUNT> CREATION_ORDER = {LINKS, DOWNLOAD, PENDING, BAD,
                                                             PIC,   VERIFIED, MOVIE,   OTHER};

// The find report uses the pictures layout, because only picture and movie lines are listed in it.
constexpr ReportFile FIND_REPORT = {"find.htm", "Find", "Keyword Search Results<br><br>\n", nullptr,
                                    TableType::Pictures};

constexpr const char* INDEX_PAGE = "shound.htm";

void put(std::FILE* file, std::string_view text) {
    // The bytes are written as they are, with no format string, so a '%' in a title reaches the
    // file unchanged.
    std::fwrite(text.data(), 1, text.size(), file);
}

bool is_padding(char c) {
    // Only space, CR and LF count as padding; tabs and other whitespace stay part of the field.
    return c == ' ' || c == '\r' || c == '\n';
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && is_padding(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trim_both(std::string_view text) {
    while (!text.empty() && is_padding(text.front())) text.remove_prefix(1);
    return trim_end(text);
}

// Dots that fill a column of `width` characters after `used` of them.
std::string dots_to(std::size_t used, std::size_t width) {
    // Example: dots_to(7, 30) gives 23 dots. Text at or past the width gets no dots and is not cut
    // here.
    return used < width ? std::string(width - used, '.') : std::string();
}

std::string link_open(std::string_view address) {
    // The address is escaped, so a quote inside it cannot end the href attribute.
    return "<a href=\"" + html_escape(address) + "\">";
}

// The address column shows at most the first 60 stored characters.
std::string address_column(std::string_view address) {
    // The address is cut before it is escaped, so an entity is never split. The output may
    // therefore be longer than 60 bytes, yet it shows 60 characters.
    return "   " + html_escape(address.substr(0, ADDRESS_SHOWN_MAX)) + "\n";
}

// Skipped and Pending lines, and any category not listed here, fall out of the switch into
// pending.htm.
Report report_for(LinkCategory category) {
    switch (category) {
        case LinkCategory::Downloaded:
            return DOWNLOAD;
        case LinkCategory::Verified:
            return VERIFIED;
        case LinkCategory::Picture:
            return PIC;
        case LinkCategory::Movie:
            return MOVIE;
        case LinkCategory::Unrelated:
            return OTHER;
        case LinkCategory::Bad:
            return BAD;
        case LinkCategory::Visited:
            return LINKS;
        case LinkCategory::Skipped:
        case LinkCategory::Pending:
            break;
    }
    return PENDING;
}

bool is_media_line(const ReportLine& line) {
    // `kind` is a bit set; either media bit alone sends the line to picture_row.
    return (line.kind & (KIND_PICTURE | KIND_MOVIE)) != 0;
}

FileHandle create_report(AppState& app, const char* name) {
    // "wb" truncates an existing report at once, so a file stays emptied even if a later step
    // fails.
    FileHandle file = open_file(name, "wb");
    if (!file)
        app.ui.message_box("Error", format_text("Unable to open file '%s'", name));
    return file;
}

void write_opening(AppState& app, std::FILE* file, const ReportFile& report) {
    // The opening order is: page head with snippet 1, snippet 0, heading, optional description,
    // then the table head, which leaves a <pre> open.
    write_report_head(app, file, report.page_title);
    insert_snippet(app, file, 0);
    put(file, "<font size=+3><u>\n");
    put(file, report.heading);
    put(file, "</font></u>\n");
    if (report.description)
        put(file, report.description);
    write_table_head(file, report.table);
}

void write_closing(AppState& app, std::FILE* file) {
    // Closes the <pre> that write_table_head opened, before snippet 3 and the end tags.
    put(file, "</pre>");
    write_report_tail(app, file);
}

void write_index_page(AppState& app, const std::array<long, REPORT_COUNT>& counts) {
    // A missing index page is no reason to call the run a failure.
    FileHandle page = open_file(INDEX_PAGE, "wb");
    if (!page)
        return;
    std::FILE* file = page.get();
    // Snippets are inserted in the order 1, 4, 0, 3. Each one advances `next`, so their $COUNT
    // values run on from the reports written before.
    write_report_head(app, file, "Search Results");
    put(file, "<table><tr><td bgcolor=\"#60607F\" valign=top width=120>\n");
    insert_snippet(app, file, 4);
    put(file, "&nbsp;</td><td valign=top>\n");
    put(file, "<ul>\n");
    insert_snippet(app, file, 0);
    put(file, "<font size=+1>\n");
    put(file,
        "<TABLE bgcolor=\"#603090\" cellpadding=4><tr><td width=380><font color=\"#FFFF00\" "
        "size=+1><b>Snaphound Search Results</b></font></td></tr></table><br><table border=0 "
        "cellpadding=10><font size=+2>\n");
    put(file, "<table border=0 cellpadding=6>");
    // Each table row pairs two reports; the counts are indexed by Report, not by creation order.
    put(file, format_text("<tr bgcolor=\"CCCCCC\"><td>%li</td><td><a href=\"verified.htm\">"
                          "Verified Images</a></td>\n",
                          counts[VERIFIED]));
    put(file, format_text("                        <td>%li</td><td><a href=\"links.htm\">"
                          "Web Page Links</a></td></tr>\n",
                          counts[LINKS]));
    put(file, format_text("<tr bgcolor=\"CCCCCC\"><td>%li</td><td><a href=\"download.htm\">"
                          "Donloaded Images</a></td>\n",
                          counts[DOWNLOAD]));
    put(file, format_text("                        <td>%li</td><td><a href=\"pending.htm\">"
                          "Links yet to be visited</a></td></tr>\n",
                          counts[PENDING]));
    put(file, format_text("<tr bgcolor=\"CCCCCC\"><td>%li</td><td><a href=\"pic.htm\">"
                          "Misc. Images</a></td>\n",
                          counts[PIC]));
    put(file, format_text("                        <td>%li</td><td><a href=\"bad.htm\">"
                          "Bad Links</a></td></tr>\n",
                          counts[BAD]));
    put(file, format_text("<tr bgcolor=\"CCCCCC\"><td>%li</td><td><a href=\"movie.htm\">"
                          "Movies</a></td>\n",
                          counts[MOVIE]));
    put(file, format_text("                       <td>%li</td><td><a href=\"other.htm\">"
                          "Unrelated Links</a></td></tr>\n",
                          counts[OTHER]));
    put(file, "</table>\n");
    put(file, "<br>\n");
    insert_snippet(app, file, 3);
    put(file, "</td></tr></table>\n");
}

// Shows the wait cursor and keeps the scheduler's read position for the
// length of one run, whichever way the run ends.
class ReadingGuard {
public:
    // The position is saved before read_link_lines reopens the project and seeks, and the
    // destructor puts it back on every exit, including the early `return false`.
    explicit ReadingGuard(AppState& app) : app_(app), saved_(app.hunt_file.scan_position) {
        app_.ui.set_wait_cursor(true);
    }
    ~ReadingGuard() {
        app_.hunt_file.scan_position = saved_;
        app_.ui.set_wait_cursor(false);
    }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;

private:
    AppState& app_;
    std::int64_t saved_;
};

// Reopens the project file afresh and calls `take` for every link line of
// its body that is not reserved. False when the project cannot be opened.
template <typename Take>
bool read_link_lines(AppState& app, Take take) {
    // Reopening gives a fresh handle for each run, whatever state the scheduler left the file in.
    close_hunt_file(app);
    if (!open_hunt_file(app))
        return false;
    std::FILE* file = app.hunt_file.file.get();
    if (fseeko(file, static_cast<off_t>(app.hunt_file.scan_position), SEEK_SET) != 0)
        return true;
    std::string text;
    long lines = 0;
    while (read_line(file, text)) {
        if (++lines % PROGRESS_EVERY == 0)
            app.ui.progress(std::to_string(lines));
        std::optional<ReportLine> line = parse_report_line(text);
        // Lines without all six markers, or with the reserved bit set, are neither counted nor
        // written.
        if (!line || (line->kind & KIND_RESERVED) != 0)
            continue;
        take(*line);
    }
    return true;
}

bool write_full_reports(AppState& app) {
    std::array<FileHandle, REPORT_COUNT> files;
    for (Report report : CREATION_ORDER) {
        files[report] = create_report(app, FULL_REPORTS[report].name);
        // Files created before the failing one are already truncated and stay that way; the
        // handles close them when the array goes out of scope.
        if (!files[report])
            return false;
    }
    // Heads are written only after all eight files have opened, so a failure to open leaves no
    // report half written.
    for (int report = 0; report < REPORT_COUNT; ++report)
        write_opening(app, files[report].get(), FULL_REPORTS[report]);

    std::array<long, REPORT_COUNT> counts{};
    {
        ReadingGuard guard(app);
        const std::string directory = app.project.directory;
        const bool read = read_link_lines(app, [&](const ReportLine& line) {
            const Report report = report_for(link_category(line.kind, line.status));
            ++counts[report];
            // Media lines get a picture row even in links.htm or bad.htm. Only DOWNLOAD rows link
            // to the saved file in `directory`.
            const std::string row = is_media_line(line)
                                        ? picture_row(line, report == DOWNLOAD, directory)
                                        : page_row(line);
            put(files[report].get(), row);
        });
        if (!read)
            return false;
    }

    // Each file is closed before the index page is written. That page also consumes snippets, so
    // it must come after all the reports.
    for (int report = 0; report < REPORT_COUNT; ++report) {
        write_closing(app, files[report].get());
        files[report].reset();
    }
    write_index_page(app, counts);
    // `modrep` is cleared only after a full run that succeeds; an early return leaves it as it
    // was.
    app.settings.modrep = 0;
    return true;
}

bool write_find_report(AppState& app) {
    // The count is zeroed first, so every early return leaves find_entries at 0.
    app.find_entries = 0;
    FileHandle file = create_report(app, FIND_REPORT.name);
    if (!file)
        return false;
    write_opening(app, file.get(), FIND_REPORT);

    long entries = 0;
    {
        ReadingGuard guard(app);
        const bool read = read_link_lines(app, [&](const ReportLine& line) {
            if (!is_media_line(line))
                return;
            // The address is tested only when the title does not match, so each line is listed at
            // most once.
            if (!matches_find_list(app, line.title) && !matches_find_list(app, line.url))
                return;
            // No download row is written here, so the title links to the address itself and
            // `directory` is unused.
            put(file.get(), picture_row(line, false, std::string()));
            ++entries;
        });
        if (!read)
            return false;
    }

    write_closing(app, file.get());
    app.find_entries = entries;
    return true;
}

}  // namespace

bool write_reports(AppState& app, ReportMode mode) {
    app.ui.progress("Writing Reports. Please Wait....");
    return mode == ReportMode::Full ? write_full_reports(app) : write_find_report(app);
}

void write_report_head(AppState& app, std::FILE* file, const char* page_title) {
    put(file, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n");
    put(file, "<HTML>\n");
    put(file, "<HEAD>\n");
    put(file, format_text("<TITLE>%s - %s</TITLE>\n", PROGRAM_NAME, page_title));
    put(file, format_text("<META NAME=\"GENERATOR\" CONTENT=\"%s %s\">\n", PROGRAM_NAME,
                          PROGRAM_VERSION));
    put(file, "</HEAD>\n");
    put(file,
        "<BODY TEXT=\"#000000\" BGCOLOR=\"#90907F\" LINK=\"#A00000\" VLINK=\"#800080\" "
        "ALINK=\"#000000\">");
    insert_snippet(app, file, 1);
}

void write_report_tail(AppState& app, std::FILE* file) {
    insert_snippet(app, file, 3);
    put(file, "</BODY>\n");
    put(file, "</HTML>\n");
}

void write_table_head(std::FILE* file, TableType type) {
    put(file, "<pre>\n");
    switch (type) {
        case TableType::Pages:
            put(file, "Title:" + std::string(45, ' ') + "Source:  Location:\n");
            put(file, std::string(50, '-') + " " + std::string(8, '-') + " " +
                          std::string(48, '-') + "\n");
            break;
        case TableType::Pictures:
            put(file, "Title:" + std::string(25, ' ') + "Size:" + std::string(11, ' ') +
                          "Source:  Location:\n");
            put(file, std::string(30, '-') + " " + std::string(15, '-') + " " +
                          std::string(8, '-') + " " + std::string(62, '-') + "\n");
            break;
        case TableType::Downloads:
            put(file, "Title:" + std::string(25, ' ') + "Size:" + std::string(11, ' ') +
                          "URL    Source:  Location:\n");
            put(file, std::string(30, '-') + " " + std::string(15, '-') + " " +
                          std::string(6, '-') + " " + std::string(62, '-') + "\n");
            break;
    }
}

void insert_snippet(AppState& app, std::FILE* file, int number) {
    if (number < 0 || number >= REPORT_SNIPPETS)
        return;
    std::string text = app.snippets[static_cast<std::size_t>(number)];
    if (text.empty())
        return;
    // The number inserted is the counter's value before this call advances it.
    const std::string count = std::to_string(app.settings.next);
    // Each replacement continues after the inserted number, so a snippet is
    // walked once however often it names the counter.
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find("$COUNT"); at != std::string::npos;
         at = text.find("$COUNT", from)) {
        out.append(text, from, at - from);
        out += count;
        // Skipping the 6 characters of "$COUNT" lets the next search start after the inserted
        // number, so a count that looks like the marker is never replaced again.
        from = at + 6;
    }
    out.append(text, from, std::string::npos);
    out += '\n';
    put(file, out);
    const int next = app.settings.next;
    // Example: next 5 becomes 6, 99 becomes 1, and 0 or a negative value becomes 1.
    app.settings.next = (next < 1 || next >= 99) ? 1 : next + 1;
}

std::optional<ReportLine> parse_report_line(std::string_view line) {
    // The line is a C string to every other reader: it ends at a NUL.
    line = line.substr(0, line.find('\0'));
    static constexpr std::array<std::string_view, 6> MARKERS = {"<1>", "<2>", "<3>",
                                                                "<4>", "<5>", "<6>"};
    std::array<std::size_t, 6> at{};
    std::size_t from = 0;
    // Each search starts after the previous marker, so "<2>" found before "<1>" makes the line
    // unreadable.
    for (std::size_t i = 0; i < MARKERS.size(); ++i) {
        at[i] = line.find(MARKERS[i], from);
        if (at[i] == std::string_view::npos)
            return std::nullopt;
        from = at[i] + 3;
    }
    // The text between marker i and marker i + 1, without the 3-character marker itself.
    auto between = [&](std::size_t i) { return line.substr(at[i] + 3, at[i + 1] - at[i] - 3); };
    ReportLine out;
    // Example: "T <1>u<2>4<3>0<4>640<5>480<6> s " gives title "T", url "u", kind 4, status 0,
    // width "640", height "480" and source "s".
    out.title = trim_end(line.substr(0, at[0]));
    out.url = between(0);
    out.kind = static_cast<std::uint32_t>(parse_leading_long(between(1)));
    out.status = static_cast<std::uint32_t>(parse_leading_long(between(2)));
    out.width_text = between(3);
    out.height_text = between(4);
    out.source = trim_both(line.substr(at[5] + 3));
    return out;
}

std::string page_row(const ReportLine& line) {
    const std::string_view address =
        line.url.empty() ? std::string_view("(Unknown)") : std::string_view(line.url);
    const std::string_view title =
        line.title.empty() ? std::string_view("No Title") : std::string_view(line.title);
    std::string row = link_open(address);
    row += html_escape(title);
    row += "</a>";
    // The dots count the unescaped title. A title of 50 or more characters is written whole and
    // gets no dots.
    row += dots_to(title.size(), PAGE_TITLE_COLUMN);
    row += ' ';
    // A source equal to NO_SOURCE is written as plain text instead of a link.
    if (line.source == NO_SOURCE) {
        row += NO_SOURCE;
    } else {
        row += link_open(line.source);
        row += "source</a>";
    }
    row += address_column(address);
    return row;
}

std::string picture_row(const ReportLine& line, bool download_row, const std::string& directory) {
    const std::size_t slash = line.url.rfind('/');
    // The file name is the text after the last '/'. It is empty when the address has no slash or
    // ends with one.
    const std::string_view file_name = slash == std::string::npos
                                           ? std::string_view()
                                           : std::string_view(line.url).substr(slash + 1);

    std::string row =
        download_row ? link_open(directory + std::string(file_name)) : link_open(line.url);

    // A title shorter than the file name says less than the file name does.
    std::string_view title = line.title;
    // Example: title "x" with the address "a/photo.jpg" gives "photo.jpg". Without a slash, the
    // stored title stays, even an empty one.
    if (slash != std::string::npos && title.size() < file_name.size())
        title = file_name;
    title = title.substr(0, PICTURE_TITLE_MAX);
    if (title.empty())
        title = "No Title";
    row += html_escape(title);
    row += "</a>";
    row += dots_to(title.size(), PICTURE_TITLE_COLUMN);

    std::string size;
    // The size shows only when both texts read as non-zero. Example: " 640x480 " is 9 characters,
    // so dots_to(39, 46) adds 7 dots. A picture without a size gets 9 blanks; a movie without one
    // gets no text, and 16 dots follow.
    if (parse_leading_int(line.width_text) != 0 && parse_leading_int(line.height_text) != 0) {
        size.push_back(' ');
        size += trim_both(line.width_text);
        size += 'x';
        size += trim_both(line.height_text);
        size += ' ';
    } else if ((line.kind & KIND_PICTURE) != 0) {
        size = std::string(9, ' ');
    }
    row += html_escape(size);
    row += dots_to(PICTURE_TITLE_COLUMN + size.size(), PICTURE_SIZE_COLUMN_END);
    row += ' ';

    if (download_row) {
        // The extra "URL" link fills the 6-dash column that only the downloads table head has.
        row += link_open(line.url);
        row += "URL</a>    ";
    }
    row += link_open(line.source);
    row += "source</a>";
    row += address_column(line.url);
    return row;
}

std::string html_escape(std::string_view text) {
    std::string out;
    // Reserving the input size covers the common case in which nothing needs escaping. Only the
    // four characters below change; an apostrophe passes through as it is.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace snaphound
