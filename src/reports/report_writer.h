#pragma once
// The HTML reports: the project's link lines sorted into eight report files
// and the index page "shound.htm" (full mode), or the pictures and movies that
// match the Find keywords in "find.htm" (find mode). All files are written
// into the working directory. Runs on the event-loop thread; nothing else
// runs while it works.
//
// Every title, address and size text taken from a link line is HTML-escaped
// where it is written, in text and in attributes, so that a page title
// holding markup is shown as text. Column padding and the 29/60-character
// cuts count the stored characters, so columns line up in the browser.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace snaphound {

struct AppState;

enum class ReportMode { Full = 1, Find = 2 };

enum class TableType { Pages, Pictures, Downloads };

// Writes the reports of `mode`. Full mode rebuilds the eight reports and the
// index page and clears `modrep`; find mode writes only "find.htm" and sets
// `find_entries` to the rows it listed. Returns false when a report file or
// the project file could not be opened (the message has been shown; in find
// mode `find_entries` is then 0). ScanPosition is the same afterwards as before.
bool write_reports(AppState& app, ReportMode mode);

// The page head with the title "Snaphound - <page_title>" and snippet 1.
void write_report_head(AppState& app, std::FILE* file, const char* page_title);
// Snippet 3 and the closing "</BODY>" and "</HTML>".
void write_report_tail(AppState& app, std::FILE* file);
// "<pre>" and the two header lines of the table.
void write_table_head(std::FILE* file, TableType type);
// Writes snippet `number` (0-4) with every "$COUNT" replaced by `next`, then
// LF, and advances `next` (after 99 comes 1). An absent or empty snippet, or
// a number outside 0-4, writes nothing and leaves `next` alone.
void insert_snippet(AppState& app, std::FILE* file, int number);

// The fields of a link line as the reports read them: the title keeps its
// leading spaces, width and height are the raw texts between their markers.
struct ReportLine {
    std::string title;  // text before "<1>", trailing spaces, CR and LF removed
    std::string url;
    std::uint32_t kind = 0;
    std::uint32_t status = 0;
    std::string width_text;
    std::string height_text;
    std::string source;  // spaces, CR and LF removed at both ends
};

// Nothing when any of the markers "<1>" to "<6>" is missing or out of order.
std::optional<ReportLine> parse_report_line(std::string_view line);

// One row of a pages table, LF included.
std::string page_row(const ReportLine& line);
// One row of a pictures table, LF included. With `download_row` the row links
// to the saved file (`directory` plus the address's file name) and carries an
// extra link to the address.
std::string picture_row(const ReportLine& line, bool download_row, const std::string& directory);

// `text` with & < > " replaced by their entities.
std::string html_escape(std::string_view text);

}  // namespace snaphound
