#pragma once
// The options of snaphound-cli's hunt, verify and download commands, and how
// they reach the settings: each run opens its dialog's form (Search
// Parameters for hunt, Verify Images, Download; Preferences for the
// connection options) through shell/dialog_rules.h, puts the named options
// into its fields and stores it as the dialog's confirming button does.

#include <optional>
#include <string>
#include <vector>

#include "shell/dialog_rules.h"

namespace snaphound {

struct AppState;

enum class CliRun { Hunt, Verify, Download };

// What the command line said; an absent option leaves its setting alone.
// Numbers are already held to their ranges.
struct HuntOptions {
    std::optional<std::string> url;
    std::optional<std::string> query;
    std::optional<VerifyOption> verify;
    std::optional<int> min_width;   // 0-9999
    std::optional<int> min_height;  // 0-9999
    std::optional<bool> pics;
    std::optional<bool> movies;
    std::optional<bool> limit;
    std::optional<bool> recurse;
    std::optional<bool> search;
    std::optional<bool> uselib;
    std::optional<bool> updatelib;
    std::optional<std::string> directory;  // as typed, like the dialog's field
    std::optional<ExistingFilesOption> existing;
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

// The directory test asks whether a missing download directory is to be
// made; the question goes to app.ui. snaphound-cli's Ui answers it Yes while
// the options are stored, since naming the directory on the command line is
// the answer (the directory is made, one level).

// Preferences, confirmed with OK: packcount (Hounds beyond it retired),
// timeout, proxy and port; the keyword list is rebuilt.
void apply_preferences(const HuntOptions& options, AppState& app);

// Search Parameters, opened (HuntMode hunt; the search option off when the
// query has no first keyword) and confirmed with GO. False when the download
// directory test fails: the options stored before the directory stay stored,
// the rest do not.
bool apply_search_parameters(const HuntOptions& options, AppState& app);
// Verify Images, confirmed with GO: the two sizes, HuntMode verify.
void apply_verify_images(const HuntOptions& options, AppState& app);
// Download, confirmed with GO: existing-files choice, directory (tested), the
// two sizes, HuntMode download. False when the directory test fails; the
// choice and the directory stay stored, the sizes do not.
bool apply_download(const HuntOptions& options, AppState& app);

}  // namespace snaphound
