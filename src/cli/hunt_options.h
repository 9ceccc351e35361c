#pragma once
// The options of snaphound-cli's hunt, verify and download commands, and how
// they reach the settings: each run's options act as its dialog would
// (Search Parameters for hunt, Verify Images, Download), and the connection
// options as the Preferences dialog would.

#include <optional>
#include <string>
#include <vector>

namespace snaphound {

struct AppState;

enum class CliRun { Hunt, Verify, Download };
// The "Verify Image Links:" radio group.
enum class VerifyChoice { Yes, No, Download };
// The "Existing Files" radio group.
enum class ExistingFiles { Skip, Overwrite, Rename };

inline constexpr int MIN_SIZE_LIMIT = 0;
inline constexpr int MAX_SIZE_LIMIT = 9999;

// What the command line said; an absent option leaves its setting alone.
// Numbers are already held to their ranges.
struct HuntOptions {
    std::optional<std::string> url;
    std::optional<std::string> query;
    std::optional<VerifyChoice> verify;
    std::optional<int> min_width;   // 0-9999
    std::optional<int> min_height;  // 0-9999
    std::optional<bool> pics;
    std::optional<bool> movies;
    std::optional<bool> limit;
    std::optional<bool> recurse;
    std::optional<bool> search;
    std::optional<bool> uselib;
    std::optional<bool> updatelib;
    std::optional<std::string> directory;  // as typed; see with_trailing_slash
    std::optional<ExistingFiles> existing;
    std::optional<int> hounds;   // 1-20
    std::optional<int> timeout;  // milliseconds, at least 1
    std::optional<std::string> proxy;
    std::optional<int> port;  // 1-65535
    bool open = false;
};

// Parses the arguments after the command name. Each run accepts only its own
// options: verify takes the two sizes; download the sizes, --dir and
// --existing; hunt all of them. A number must be a whole decimal number; it
// is then held to its range (sizes 0-9999, --hounds 1-20, --timeout from 1,
// --port 1-65535). On a mistake: nullopt and `error` says what was wrong.
std::optional<HuntOptions> parse_hunt_options(CliRun run, const std::vector<std::string>& args,
                                              std::string& error);

// A non-empty download directory always ends with '/'.
std::string with_trailing_slash(const std::string& directory);

// The directory test of the Search Parameters and Download dialogs: "img.tmp"
// can be created in the project's directory (and is removed again). Nobody is
// there to answer the question about a missing directory: naming it on the
// command line is taken as Yes, so a missing directory is created (one
// level). When even that fails, "Unable to Create Download Directory"
// (caption "Error") and false.
bool test_download_directory(AppState& app);

// Preferences: packcount (Hounds beyond it retired), timeout, proxy, port;
// the keyword list is rebuilt as the dialog's OK does.
void apply_preferences(const HuntOptions& options, AppState& app);

// Search Parameters, opened and confirmed with GO: HuntMode hunt, the search
// option forced off when the query has no first keyword, then every option
// stored in the dialog's order. False when the download directory test fails;
// the options stored before the directory stay stored, the rest do not.
bool apply_search_parameters(const HuntOptions& options, AppState& app);
// Verify Images, confirmed with GO: the two sizes, HuntMode verify.
void apply_verify_images(const HuntOptions& options, AppState& app);
// Download, confirmed with GO: existing-files choice, directory (tested), the
// two sizes, HuntMode download. False when the directory test fails; the
// choice and the directory stay stored, the sizes do not.
bool apply_download(const HuntOptions& options, AppState& app);

}  // namespace snaphound
