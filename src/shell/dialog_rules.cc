/*
 * Moves values between AppState and the plain forms the front end's dialogs show, and applies the
 * rules for what each dialog may accept. Most dialogs have an open_ function that copies settings
 * into text and option fields, and a store_ function that parses them back, clamps numbers and
 * sets hunt_mode for the run that follows. The Search Parameters and Download stores can refuse
 * when the download directory cannot be written. The URL library part parses and rebuilds library
 * lines whose fields are delimited by numbered markers such as "<1>" and "<2>". It edits the chain
 * in place and returns the new current index.
 */
#include "shell/dialog_rules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "engine/hound_slot.h"
#include "engine/hunt_control.h"
#include "links/exclude_list.h"
#include "page/keyword_query.h"
#include "shell/app_state.h"
#include "support/files.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr const char* CREATE_DIRECTORY_QUESTION =
    "The Download Directory Does not Exist. Do you wish to Create It?";

int as_flag(bool on) {
    return on ? 1 : 0;
}

std::string number_text(long value) {
    return format_text("%li", value);
}

// A list with no entries and one whose first keyword is empty both count as having no keyword.
bool query_has_first_keyword(const KeywordList& list) {
    const std::string* first = list.first();
    return first != nullptr && !first->empty();
}

// Download wins over verify when both flags are set, so the form shows exactly one of the three
// choices.
VerifyOption verify_option_of(const ProjectSettings& project) {
    if (project.download)
        return VerifyOption::Download;
    if (project.verify)
        return VerifyOption::Yes;
    return VerifyOption::No;
}

// Skip wins over overwrite; with neither set the choice is Rename.
ExistingFilesOption existing_option_of(const ProjectSettings& project) {
    if (project.skip)
        return ExistingFilesOption::Skip;
    if (project.overwrite)
        return ExistingFilesOption::Overwrite;
    return ExistingFilesOption::Rename;
}

// Rename is stored as both flags cleared.
void store_existing_files(ExistingFilesOption option, ProjectSettings& project) {
    project.skip = as_flag(option == ExistingFilesOption::Skip);
    project.overwrite = as_flag(option == ExistingFilesOption::Overwrite);
}

// The probe file is created, closed and then removed. Success only shows that the directory
// accepts new files.
bool can_create_test_file(const std::string& path) {
    FileHandle file = open_file(path, "wb");
    if (!file)
        return false;
    file.reset();
    std::remove(path.c_str());
    return true;
}

void trim_spaces(std::string& text) {
    // Only ' ' counts as blank, and an all-blank text becomes empty. Example: "  ab c " becomes
    // "ab c".
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(0, first);
    text.erase(text.find_last_not_of(' ') + 1);
}

void replace_every(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    // Scanning resumes after each replacement, so a replacement that contains `from` is not
    // replaced again. Example: "<a<" with "&lt;" gives "&lt;a&lt;".
    for (std::size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, at)) {
        out.append(text, at, hit - at);
        out.append(to);
        at = hit + from.size();
    }
    out.append(text, at, std::string::npos);
    text = std::move(out);
}

// A field as it may go into a library line: no line break, no marker.
std::string line_safe(std::string text, std::string_view less_than) {
    // Line breaks become blanks because each library entry is one line, and '<' is replaced
    // because the fields are delimited by "<n>" markers.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    replace_every(text, "<", less_than);
    return text;
}

}  // namespace

int read_number_field(std::string_view text) {
    return parse_leading_int(text);
}

int read_size_field(std::string_view text) {
    // A size outside the allowed range is pulled to the nearest of MIN_PICTURE_SIZE and
    // MAX_PICTURE_SIZE.
    return std::clamp(read_number_field(text), MIN_PICTURE_SIZE, MAX_PICTURE_SIZE);
}

std::string directory_with_separator(const std::string& directory) {
    // An empty directory stays empty rather than becoming "/". Example: "pics" becomes "pics/".
    if (directory.empty() || directory.back() == '/')
        return directory;
    return directory + '/';
}

bool run_directory_test(AppState& app) {
    const std::string& directory = app.project.directory;
    // The test name is appended directly, so the directory must already end in '/'. Both callers
    // run directory_with_separator first.
    const std::string test_path = directory + DIRECTORY_TEST_NAME;
    if (can_create_test_file(test_path))
        return true;
    // Answering No refuses the store without a message.
    if (!app.ui.confirm("Confirmation", CREATE_DIRECTORY_QUESTION))
        return false;
    // mkdir creates only the last path level, so a missing parent makes this fail and shows the
    // error.
    if (directory.empty() || ::mkdir(directory.c_str(), 0777) != 0 ||
        !can_create_test_file(test_path)) {
        app.ui.message_box("Error", "Unable to Create Download Directory");
        return false;
    }
    return true;
}

// ---- Search Parameters ----

SearchParametersForm open_search_parameters(AppState& app) {
    // Opening the dialog resets hunt_mode to a plain hunt. Without a first keyword it clears
    // search in the project itself, not just in the form.
    app.hunt_mode = HuntMode::Hunt;
    if (!query_has_first_keyword(app.keyword_list))
        app.project.search = 0;
    const ProjectSettings& p = app.project;
    SearchParametersForm form;
    form.uselib = p.uselib != 0;
    form.updatelib = p.updatelib != 0;
    form.search = p.search != 0;
    form.recurse = p.recurse != 0;
    form.pic = p.pic != 0;
    form.movie = p.movie != 0;
    form.limit = p.limit != 0;
    form.maxx = number_text(p.maxx);
    form.maxy = number_text(p.maxy);
    form.verify = verify_option_of(p);
    form.existing = existing_option_of(p);
    form.directory = p.directory;
    return form;
}

SearchParametersEnabling search_parameters_enabling(const SearchParametersForm& form,
                                                    const AppState& app) {
    SearchParametersEnabling enabling;
    // The limit box needs an address; the picture-size fields follow the Pictures box; the
    // download group follows the Download choice.
    enabling.limit = !app.project.url.empty();
    enabling.search = query_has_first_keyword(app.keyword_list);
    enabling.sizes = form.pic;
    enabling.download_group = form.verify == VerifyOption::Download;
    return enabling;
}

bool store_search_parameters(const SearchParametersForm& form, AppState& app) {
    ProjectSettings& p = app.project;
    p.uselib = as_flag(form.uselib);
    p.updatelib = as_flag(form.updatelib);
    // A disabled box cannot have been ticked: without a first keyword there
    // is nothing to ask a search engine for.
    p.search = as_flag(form.search && query_has_first_keyword(app.keyword_list));
    p.recurse = as_flag(form.recurse);
    p.verify = as_flag(form.verify == VerifyOption::Yes);
    p.download = as_flag(form.verify == VerifyOption::Download);
    store_existing_files(form.existing, p);
    p.directory = directory_with_separator(form.directory);
    // The test runs after the verify, download and existing-file options are stored but before the
    // sizes and picture options. A refused test therefore leaves the earlier fields changed and
    // the later ones untouched.
    if (p.download && !run_directory_test(app))
        return false;
    p.maxx = read_size_field(form.maxx);
    p.maxy = read_size_field(form.maxy);
    p.pic = as_flag(form.pic);
    p.movie = as_flag(form.movie);
    p.limit = as_flag(form.limit);
    return true;
}

// ---- Download and Verify Images ----

DownloadForm open_download(const AppState& app) {
    DownloadForm form;
    form.maxx = number_text(app.project.maxx);
    form.maxy = number_text(app.project.maxy);
    form.existing = existing_option_of(app.project);
    form.directory = app.project.directory;
    return form;
}

bool store_download(const DownloadForm& form, AppState& app) {
    store_existing_files(form.existing, app.project);
    app.project.directory = directory_with_separator(form.directory);
    // Unlike Search Parameters, the directory is always tested here. hunt_mode becomes Download
    // only after the test passes.
    if (!run_directory_test(app))
        return false;
    app.project.maxx = read_size_field(form.maxx);
    app.project.maxy = read_size_field(form.maxy);
    app.hunt_mode = HuntMode::Download;
    return true;
}

VerifyImagesForm open_verify_images(AppState& app) {
    app.hunt_mode = HuntMode::Hunt;
    return {number_text(app.project.maxx), number_text(app.project.maxy)};
}

void store_verify_images(const VerifyImagesForm& form, AppState& app) {
    app.project.maxx = read_size_field(form.maxx);
    app.project.maxy = read_size_field(form.maxy);
    // Setting Verify here makes the following begin_run a verify pass.
    app.hunt_mode = HuntMode::Verify;
}

// ---- Preferences ----

PreferencesForm open_preferences(const AppState& app,
                                 const std::vector<std::string>& known_browsers) {
    const GlobalSettings& g = app.settings;
    PreferencesForm form;
    // The configured browser is offered first, even if it was not found, and empty or repeated
    // names are skipped. Example: configured "firefox" with found ["xdg-open","firefox"] gives
    // ["firefox","xdg-open"].
    auto offer = [&form](const std::string& browser) {
        if (!browser.empty() &&
            std::find(form.browsers.begin(), form.browsers.end(), browser) == form.browsers.end())
            form.browsers.push_back(browser);
    };
    offer(g.browser);
    for (const std::string& browser : known_browsers) offer(browser);
    form.browser = g.browser;
    form.packcount = number_text(g.packcount);
    form.proxy = g.proxy;
    form.port = number_text(g.port);
    form.timeout = number_text(g.timeout);
    form.new_window = g.open_in_new_window != 0;
    return form;
}

bool preferences_port_enabled(std::string_view proxy) {
    return !proxy.empty();
}

int clamp_packcount(int packcount) {
    // Example: 0 becomes 1, and anything above HOUND_SLOTS becomes HOUND_SLOTS.
    return std::clamp(packcount, 1, HOUND_SLOTS);
}

void store_preferences(const PreferencesForm& form, AppState& app) {
    GlobalSettings& g = app.settings;
    g.browser = form.browser;
    g.proxy = form.proxy;
    g.timeout = read_number_field(form.timeout);
    g.port = read_number_field(form.port);
    g.packcount = clamp_packcount(read_number_field(form.packcount));
    // The count is clamped before retire_slots runs, so the slots are retired against a bound
    // between 1 and HOUND_SLOTS.
    retire_slots(app, g.packcount);
    build_keyword_list(app.project.keywords, app.keyword_list);
    g.open_in_new_window = as_flag(form.new_window);
}

// ---- Exclude List ----

std::string open_exclude_list(const AppState& app) {
    std::string text = exclude_list_to_lines(app.settings.exclude);
    // Carriage returns are removed so the edit field holds bare line feeds.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

void store_exclude_list(std::string_view field_text, AppState& app) {
    app.settings.exclude = exclude_list_from_lines(field_text);
}

// ---- Find ----

std::string open_find(const AppState& app) {
    return app.settings.lastfind;
}

bool find_ok_enabled(std::string_view field_text) {
    return !field_text.empty();
}

// ---- URL Library ----

std::string library_field(std::string_view line, std::string_view open, std::string_view close) {
    // Returns the text after the first `open` up to the next `close`. A missing `open` gives empty
    // text, and an empty or missing `close` runs to the end of the line. Example: "T<1>a<2>b" with
    // "<1>" and "<2>" gives "a".
    const std::size_t start = line.find(open);
    if (start == std::string_view::npos)
        return {};
    const std::size_t from = start + open.size();
    std::size_t end = close.empty() ? std::string_view::npos : line.find(close, from);
    if (end == std::string_view::npos)
        end = line.size();
    return std::string(line.substr(from, end - from));
}

std::string shown_library_title(std::string_view title) {
    std::string shown(title);
    // "&lt;" is undone before "&amp;", so a stored "&amp;lt;" is shown as "&lt;" rather than "<".
    replace_every(shown, "&lt;", "<");
    replace_every(shown, "&amp;", "&");
    trim_spaces(shown);
    return shown;
}

LibraryRow library_row(const std::vector<std::string>& chain, int index) {
    LibraryRow row;
    row.index = index;
    // An out-of-range index gives a row with only its index set.
    if (index < 0 || static_cast<std::size_t>(index) >= chain.size())
        return row;
    const std::string& line = chain[static_cast<std::size_t>(index)];
    const std::string scanned = library_field(line, "<11>", "<12>");
    // The date is the part of the scanned field before its first blank.
    row.date = scanned.substr(0, scanned.find(' '));
    row.pictures = library_field(line, "<7>", "<8>");
    row.movies = library_field(line, "<8>", "<9>");
    row.links = library_field(line, "<10>", "<11>");
    const std::size_t title_end = line.find("<1>");
    row.title = shown_library_title(std::string_view(line).substr(0, title_end));
    // Short titles are padded with dots up to LIBRARY_TITLE_WIDTH; long ones are kept whole.
    if (row.title.size() < LIBRARY_TITLE_WIDTH)
        row.title.append(LIBRARY_TITLE_WIDTH - row.title.size(), '.');
    row.address = library_field(line, "<1>", "<2>");
    return row;
}

std::vector<LibraryRow> library_page(const std::vector<std::string>& chain, int first) {
    std::vector<LibraryRow> rows;
    // A negative start is treated as 0, and the loop stops after LIBRARY_PAGE_ROWS rows or at the
    // chain's end.
    if (first < 0)
        first = 0;
    for (int i = first; i < first + LIBRARY_PAGE_ROWS && static_cast<std::size_t>(i) < chain.size();
         ++i)
        rows.push_back(library_row(chain, i));
    return rows;
}

int library_next_page(int first, std::size_t entries) {
    // The sum is taken in long to avoid int overflow. The page stays put when the next one would
    // start past the last entry. Example with 10 rows: first 40 gives 50 for 60 entries, but stays
    // 40 for 45.
    const long next = static_cast<long>(first) + LIBRARY_PAGE_ROWS;
    return next < static_cast<long>(entries) ? static_cast<int>(next) : first;
}

int library_previous_page(int first) {
    return first >= LIBRARY_PAGE_ROWS ? first - LIBRARY_PAGE_ROWS : 0;
}

LibraryEditorFields library_editor_fields(std::string_view line) {
    LibraryEditorFields fields;
    const std::size_t title_end = line.find("<1>");
    fields.title = shown_library_title(line.substr(0, title_end));
    fields.url = library_field(line, "<1>", "<2>");
    fields.pictures = library_field(line, "<7>", "<8>");
    fields.movies = library_field(line, "<8>", "<9>");
    fields.links = library_field(line, "<10>", "<11>");
    fields.last_scanned = library_field(line, "<11>", "<12>");
    fields.page_updated = library_field(line, "<13>", "");
    // page_size is filled, as "<n> Bytes", only when the stored size is not zero. page_updated
    // runs to the end of the line because "<13>" is the last marker.
    const long size = parse_leading_long(library_field(line, "<12>", "<13>"));
    if (size != 0)
        fields.page_size = format_text("%li Bytes", size);
    return fields;
}

std::string store_library_editor_fields(const LibraryEditorFields& fields,
                                        std::string_view old_line) {
    // The whole line is rebuilt. The title is padded or cut to exactly 50 characters, the numbers
    // between "<2>" and "<6>" are fixed values, the "<6>" field is copied from the old line, "<9>"
    // is written as 0, and the count fields are read through parse_leading_long.
    const std::string title = line_safe(fields.title, "&lt;");
    const std::string url = line_safe(fields.url, "%3C");
    const std::string source = library_field(old_line, "<6>", "<7>");
    std::string line = format_text("%-50.50s<1>%s<2>%5i<3>%5i<4>%5i<5>%5i<6>%s", title.c_str(),
                                   url.c_str(), 0, 64, 0, 0, source.c_str());
    line += format_text(
        "<7>%li<8>%li<9>%li<10>%li<11>%s<12>%li<13>%s", parse_leading_long(fields.pictures),
        parse_leading_long(fields.movies), 0L, parse_leading_long(fields.links),
        line_safe(fields.last_scanned, "&lt;").c_str(), parse_leading_long(fields.page_size),
        line_safe(fields.page_updated, "&lt;").c_str());
    return line;
}

namespace {

bool valid_entry(const std::vector<std::string>& chain, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < chain.size();
}

int last_entry(const std::vector<std::string>& chain) {
    return static_cast<int>(chain.size()) - 1;
}

}  // namespace

void library_editor_store(std::vector<std::string>& chain, int current,
                          const LibraryEditorFields& fields) {
    // An out-of-range index stores nothing, so an empty chain with index -1 is left alone.
    if (!valid_entry(chain, current))
        return;
    std::string& line = chain[static_cast<std::size_t>(current)];
    line = store_library_editor_fields(fields, line);
}

int library_editor_next(std::vector<std::string>& chain, int current,
                        const LibraryEditorFields& fields) {
    // The shown fields are stored first, then the index moves one step, staying put at the last
    // entry.
    library_editor_store(chain, current, fields);
    return current < last_entry(chain) ? current + 1 : current;
}

int library_editor_previous(std::vector<std::string>& chain, int current,
                            const LibraryEditorFields& fields) {
    // Stores first, then steps back, staying at 0.
    library_editor_store(chain, current, fields);
    return current > 0 ? current - 1 : current;
}

int library_editor_move_up(std::vector<std::string>& chain, int current,
                           const LibraryEditorFields& fields) {
    // Stores, then swaps with the previous entry; the returned index follows the moved entry.
    library_editor_store(chain, current, fields);
    if (!valid_entry(chain, current) || current == 0)
        return current;
    std::swap(chain[static_cast<std::size_t>(current)],
              chain[static_cast<std::size_t>(current - 1)]);
    return current - 1;
}

int library_editor_move_down(std::vector<std::string>& chain, int current,
                             const LibraryEditorFields& fields) {
    library_editor_store(chain, current, fields);
    if (!valid_entry(chain, current) || current >= last_entry(chain))
        return current;
    std::swap(chain[static_cast<std::size_t>(current)],
              chain[static_cast<std::size_t>(current + 1)]);
    return current + 1;
}

int library_editor_new(std::vector<std::string>& chain, int current,
                       const LibraryEditorFields& fields) {
    // An empty line is appended after the current one is stored. It gains its fields only when a
    // later store runs on it.
    library_editor_store(chain, current, fields);
    chain.emplace_back();
    return last_entry(chain);
}

// -1 means no entry remains. Example: deleting index 2 of three returns 1, and deleting index 0
// returns 0. An invalid index deletes nothing and returns 0, or -1 for an empty chain.
int library_editor_delete(std::vector<std::string>& chain, int current) {
    if (!valid_entry(chain, current))
        return chain.empty() ? -1 : 0;
    chain.erase(chain.begin() + current);
    if (chain.empty())
        return -1;
    return current > 0 ? current - 1 : 0;
}

}  // namespace snaphound
