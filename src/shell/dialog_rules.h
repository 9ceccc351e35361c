#pragma once
// The option dialogs' rules as plain functions over plain records, so that
// every front end (and the tests) fill, enable and store them the same way.
// A dialog is filled from the settings when it opens (fill_*), tells which
// controls are enabled (*_enabling), and writes its fields back on its
// confirming button (store_*). Number fields are texts as typed: they are
// read as signed decimal numbers, and text that is not a number reads as 0.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace snaphound {

struct AppState;
struct GlobalSettings;
struct ProjectSettings;

inline constexpr int MIN_PICTURE_SIZE = 0;
inline constexpr int MAX_PICTURE_SIZE = 9999;
inline constexpr const char* DIRECTORY_TEST_NAME = "img.tmp";

// The "Verify Image Links:" radio group: Yes, No, "Download <".
enum class VerifyOption { Yes, No, Download };
// The "Existing Files" radio group.
enum class ExistingFilesOption { Skip, Overwrite, Rename };

// A dialog number field: its leading signed decimal number, 0 when none.
int read_number_field(std::string_view text);
// A picture size field, held to 0-9999 so that it always fits the header.
int read_size_field(std::string_view text);
// A non-empty download directory always ends with '/'.
std::string directory_with_separator(const std::string& directory);

// The directory test of Search Parameters (with Download) and Download:
// "img.tmp" is created in app.project.directory and removed again. When that
// fails the user is asked "The Download Directory Does not Exist. Do you wish
// to Create It?" (caption "Confirmation"); No fails the test, Yes creates the
// directory (one level) and tries again, showing "Unable to Create Download
// Directory" (caption "Error") when even that fails.
bool run_directory_test(AppState& app);

// ---- Search Parameters ("Search Parameters") ----

struct SearchParametersForm {
    bool uselib = false;
    bool updatelib = false;
    bool search = false;
    bool recurse = false;
    bool pic = false;
    bool movie = false;
    bool limit = false;
    std::string maxx;
    std::string maxy;
    VerifyOption verify = VerifyOption::No;
    ExistingFilesOption existing = ExistingFilesOption::Rename;
    std::string directory;
};

struct SearchParametersEnabling {
    bool limit = true;           // "Limit Search to Specified site": only with an address
    bool search = true;          // "Use Search Engines...": only with a first keyword
    bool sizes = true;           // the two sizes, their labels and "Pixels": with "Images <"
    bool download_group = true;  // directory, its captions, "Existing Files": with "Download <"
};

// Opening: HuntMode becomes hunt; with no first keyword in the keyword list
// `search` is set to 0. Returns the fields as the dialog shows them.
SearchParametersForm open_search_parameters(AppState& app);
// Which controls are enabled for these fields, given the project's address
// and whether the query has a first keyword.
SearchParametersEnabling search_parameters_enabling(const SearchParametersForm& form,
                                                    const AppState& app);
// GO: stores the options in the dialog's order. When Download is chosen and
// the directory test fails, returns false: what was stored up to the
// directory stays stored, the sizes, pictures, movies and site limit do not,
// and the dialog stays open. True when the hunt may begin.
bool store_search_parameters(const SearchParametersForm& form, AppState& app);

// ---- Download ("Download") and Verify Images ("Verify Images") ----

struct DownloadForm {
    std::string maxx;
    std::string maxy;
    ExistingFilesOption existing = ExistingFilesOption::Rename;
    std::string directory;
};

DownloadForm open_download(const AppState& app);
// GO: existing-files choice and directory stored, the directory tested (on
// failure false, the sizes not stored, the dialog stays open), then the sizes
// and HuntMode download. True when the run may begin.
bool store_download(const DownloadForm& form, AppState& app);

struct VerifyImagesForm {
    std::string maxx;
    std::string maxy;
};

// Opening sets HuntMode to hunt, so that only GO makes it a verify run.
VerifyImagesForm open_verify_images(AppState& app);
// GO: the sizes, HuntMode verify.
void store_verify_images(const VerifyImagesForm& form, AppState& app);

// ---- Preferences ("Snaphound Preferences") ----

struct PreferencesForm {
    std::vector<std::string> browsers;  // the drop-down list
    std::string browser;                // its text
    std::string packcount;
    std::string proxy;
    std::string port;
    std::string timeout;
    bool new_window = false;  // "Open in New Browser Window"
};

// `known_browsers` are the browser programs found on this system, offered
// after the configured one (each once, empty ones left out).
PreferencesForm open_preferences(const AppState& app,
                                 const std::vector<std::string>& known_browsers);
// The port field is enabled only while the proxy text is non-empty.
bool preferences_port_enabled(std::string_view proxy);
// packcount as stored: held to 1-20.
int clamp_packcount(int packcount);
// OK: browser, proxy, timeout, port and packcount (held to 1-20); every Hound
// at or above the new count is retired (status cleared, connection closed,
// link released), also during a hunt; the keyword list is rebuilt; the
// report opening mode stored.
void store_preferences(const PreferencesForm& form, AppState& app);

// ---- Exclude List ("Exclude List:") ----

inline constexpr const char* EXCLUDE_LIST_EXPLANATION =
    "Enter a list of domains or keywords to exclude from the search.  One on each line. If "
    "found within an URL, it will be ignored.";

// The field's text: one entry per line. A text field keeps its lines with
// LF alone, so the CR of each line break is left out here.
std::string open_exclude_list(const AppState& app);
// OK and Cancel alike: the field's text becomes the list (LF -> ',', CR dropped).
void store_exclude_list(std::string_view field_text, AppState& app);

// ---- Find ("Find") ----

// The text the field opens with: `lastfind`.
std::string open_find(const AppState& app);
// OK is enabled exactly when the field is not empty.
bool find_ok_enabled(std::string_view field_text);

// ---- URL Library ("URL Library") and its editor ----

inline constexpr int LIBRARY_PAGE_ROWS = 16;
inline constexpr std::size_t LIBRARY_TITLE_WIDTH = 90;

struct LibraryRow {
    int index = 0;         // position in the chain
    std::string date;      // the date part of "<11>"
    std::string pictures;  // "<7>"
    std::string movies;    // "<8>"
    std::string links;     // "<10>"
    std::string title;     // shown form, filled with dots to 90 characters
    std::string address;   // between "<1>" and "<2>"
};

// The text between `open` and `close` (or the end of the line when `close`
// is empty or missing); empty when `open` does not occur.
std::string library_field(std::string_view line, std::string_view open, std::string_view close);
// A title as shown: "&lt;" -> "<", "&amp;" -> "&", spaces trimmed at both ends.
std::string shown_library_title(std::string_view title);
LibraryRow library_row(const std::vector<std::string>& chain, int index);
// The rows of the page that starts at `first` (at most 16).
std::vector<LibraryRow> library_page(const std::vector<std::string>& chain, int first);
// Where "Next >" and "< Prev" lead: 16 entries on or back, never past the
// chain's ends (a page start stays a multiple of 16).
int library_next_page(int first, std::size_t entries);
int library_previous_page(int first);

struct LibraryEditorFields {
    std::string title;  // shown form
    std::string url;
    std::string pictures;
    std::string movies;
    std::string links;
    std::string last_scanned;
    std::string page_updated;
    std::string page_size;  // "2048 Bytes", empty when 0
};

LibraryEditorFields library_editor_fields(std::string_view line);
// The entry's line rebuilt from the fields; the source page is kept from
// `old_line`. Numbers are the fields' leading decimal values. A '<' in a
// field is stored as "&lt;" and line breaks as blanks, so that no edit can
// forge a marker or split the line.
std::string store_library_editor_fields(const LibraryEditorFields& fields,
                                        std::string_view old_line);

// The editor works on the dialog's chain with one current entry. Each move
// first stores the current fields into the current entry, then returns the
// index of the entry that becomes current.
// "Next >" and "< Prev": the next or previous entry, staying at the ends.
int library_editor_next(std::vector<std::string>& chain, int current,
                        const LibraryEditorFields& fields);
int library_editor_previous(std::vector<std::string>& chain, int current,
                            const LibraryEditorFields& fields);
// "<" and ">": the current entry swapped with its neighbour, and followed.
int library_editor_move_up(std::vector<std::string>& chain, int current,
                           const LibraryEditorFields& fields);
int library_editor_move_down(std::vector<std::string>& chain, int current,
                             const LibraryEditorFields& fields);
// "New": an empty entry appended and made current.
int library_editor_new(std::vector<std::string>& chain, int current,
                       const LibraryEditorFields& fields);
// "Delete": the current entry removed (nothing stored); the previous one, or
// the new first one, becomes current. -1 when the chain is empty afterwards.
int library_editor_delete(std::vector<std::string>& chain, int current);
// OK: the current fields stored into the current entry.
void library_editor_store(std::vector<std::string>& chain, int current,
                          const LibraryEditorFields& fields);

}  // namespace snaphound
