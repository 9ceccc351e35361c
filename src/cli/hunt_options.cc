#include "cli/hunt_options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/hound_slot.h"
#include "engine/hunt_control.h"
#include "page/keyword_query.h"
#include "shell/app_state.h"
#include "support/files.h"

namespace snaphound {

namespace {

constexpr unsigned RUN_HUNT = 1u << 0;
constexpr unsigned RUN_VERIFY = 1u << 1;
constexpr unsigned RUN_DOWNLOAD = 1u << 2;
constexpr unsigned RUN_ALL = RUN_HUNT | RUN_VERIFY | RUN_DOWNLOAD;

constexpr int MAX_PORT = 65535;
constexpr const char* DIRECTORY_TEST_FILE = "img.tmp";

unsigned run_bit(CliRun run) {
    switch (run) {
        case CliRun::Hunt:
            return RUN_HUNT;
        case CliRun::Verify:
            return RUN_VERIFY;
        case CliRun::Download:
            return RUN_DOWNLOAD;
    }
    return 0;
}

// A whole decimal number with an optional sign, nothing else around it.
// Numbers beyond the int range saturate: every caller clamps anyway.
std::optional<int> parse_whole_number(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    constexpr long long cap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = std::min(cap, value * 10 + (c - '0'));
    }
    if (negative)
        value = -value;
    value = std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max());
    return static_cast<int>(value);
}

using Setter = bool (*)(HuntOptions& options, const std::string& value, std::string& error);

struct OptionSpec {
    const char* name;
    unsigned runs;
    bool takes_value;
    Setter set;
};

bool set_number(std::optional<int>& field, const char* name, const std::string& value, int low,
                int high, std::string& error) {
    const std::optional<int> number = parse_whole_number(value);
    if (!number) {
        error = std::string(name) + " needs a whole number, not '" + value + "'";
        return false;
    }
    field = std::clamp(*number, low, high);
    return true;
}

// The on/off pairs of the Search Parameters check boxes.
struct FlagSpec {
    const char* on_name;
    const char* off_name;
    std::optional<bool> HuntOptions::*field;
};

const FlagSpec FLAGS[] = {
    {"--pics", "--no-pics", &HuntOptions::pics},
    {"--movies", "--no-movies", &HuntOptions::movies},
    {"--limit", "--no-limit", &HuntOptions::limit},
    {"--recurse", "--no-recurse", &HuntOptions::recurse},
    {"--search", "--no-search", &HuntOptions::search},
    {"--uselib", "--no-uselib", &HuntOptions::uselib},
    {"--updatelib", "--no-updatelib", &HuntOptions::updatelib},
};

const OptionSpec OPTIONS[] = {
    {"--url", RUN_HUNT, true,
     [](HuntOptions& o, const std::string& v, std::string&) {
         o.url = v;
         return true;
     }},
    {"--query", RUN_HUNT, true,
     [](HuntOptions& o, const std::string& v, std::string&) {
         o.query = v;
         return true;
     }},
    {"--verify", RUN_HUNT, false,
     [](HuntOptions& o, const std::string&, std::string&) {
         o.verify = VerifyChoice::Yes;
         return true;
     }},
    {"--no-verify", RUN_HUNT, false,
     [](HuntOptions& o, const std::string&, std::string&) {
         o.verify = VerifyChoice::No;
         return true;
     }},
    {"--download", RUN_HUNT, false,
     [](HuntOptions& o, const std::string&, std::string&) {
         o.verify = VerifyChoice::Download;
         return true;
     }},
    {"--min-width", RUN_ALL, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         return set_number(o.min_width, "--min-width", v, MIN_SIZE_LIMIT, MAX_SIZE_LIMIT, e);
     }},
    {"--min-height", RUN_ALL, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         return set_number(o.min_height, "--min-height", v, MIN_SIZE_LIMIT, MAX_SIZE_LIMIT, e);
     }},
    {"--dir", RUN_HUNT | RUN_DOWNLOAD, true,
     [](HuntOptions& o, const std::string& v, std::string&) {
         o.directory = v;
         return true;
     }},
    {"--existing", RUN_HUNT | RUN_DOWNLOAD, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         if (v == "skip") {
             o.existing = ExistingFiles::Skip;
         } else if (v == "overwrite") {
             o.existing = ExistingFiles::Overwrite;
         } else if (v == "rename") {
             o.existing = ExistingFiles::Rename;
         } else {
             e = "--existing takes skip, overwrite or rename, not '" + v + "'";
             return false;
         }
         return true;
     }},
    {"--hounds", RUN_HUNT, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         return set_number(o.hounds, "--hounds", v, 1, HOUND_SLOTS, e);
     }},
    {"--timeout", RUN_HUNT, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         return set_number(o.timeout, "--timeout", v, 1, std::numeric_limits<int>::max(), e);
     }},
    {"--proxy", RUN_HUNT, true,
     [](HuntOptions& o, const std::string& v, std::string&) {
         o.proxy = v;
         return true;
     }},
    {"--port", RUN_HUNT, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         return set_number(o.port, "--port", v, 1, MAX_PORT, e);
     }},
    {"--open", RUN_HUNT, false,
     [](HuntOptions& o, const std::string&, std::string&) {
         o.open = true;
         return true;
     }},
};

// True when `name` is one of the check-box options; the choice goes into `options`.
bool take_flag(const std::string& name, HuntOptions& options) {
    for (const FlagSpec& flag : FLAGS) {
        if (name == flag.on_name || name == flag.off_name) {
            options.*flag.field = name == flag.on_name;
            return true;
        }
    }
    return false;
}

const OptionSpec* find_option(const std::string& name) {
    for (const OptionSpec& spec : OPTIONS) {
        if (name == spec.name)
            return &spec;
    }
    return nullptr;
}

int as_flag(bool on) {
    return on ? 1 : 0;
}

void store_flag(const std::optional<bool>& option, int& setting) {
    if (option)
        setting = as_flag(*option);
}

void store_sizes(const HuntOptions& options, ProjectSettings& project) {
    if (options.min_width)
        project.maxx = *options.min_width;
    if (options.min_height)
        project.maxy = *options.min_height;
}

void store_existing_files(const HuntOptions& options, ProjectSettings& project) {
    if (!options.existing)
        return;
    project.skip = as_flag(*options.existing == ExistingFiles::Skip);
    project.overwrite = as_flag(*options.existing == ExistingFiles::Overwrite);
}

// The directory text field: what was typed, else what the dialog was filled
// with; either way stored with its trailing slash.
void store_directory(const HuntOptions& options, ProjectSettings& project) {
    project.directory = with_trailing_slash(options.directory.value_or(project.directory));
}

bool can_create_test_file(const std::string& path) {
    FileHandle file = open_file(path, "wb");
    if (!file)
        return false;
    file.reset();
    std::remove(path.c_str());
    return true;
}

bool query_has_first_keyword(const KeywordList& list) {
    const std::string* first = list.first();
    return first != nullptr && !first->empty();
}

}  // namespace

std::optional<HuntOptions> parse_hunt_options(CliRun run, const std::vector<std::string>& args,
                                              std::string& error) {
    HuntOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (run == CliRun::Hunt && take_flag(args[i], options))
            continue;
        const OptionSpec* spec = find_option(args[i]);
        if (spec == nullptr || (spec->runs & run_bit(run)) == 0) {
            error = "unknown option '" + args[i] + "'";
            return std::nullopt;
        }
        std::string value;
        if (spec->takes_value) {
            if (i + 1 >= args.size()) {
                error = args[i] + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        }
        if (!spec->set(options, value, error))
            return std::nullopt;
    }
    return options;
}

std::string with_trailing_slash(const std::string& directory) {
    if (directory.empty() || directory.back() == '/')
        return directory;
    return directory + '/';
}

bool test_download_directory(AppState& app) {
    const std::string& directory = app.project.directory;
    const std::string test_path = directory + DIRECTORY_TEST_FILE;
    if (can_create_test_file(test_path))
        return true;
    // One level only, as the desktop program creates it.
    if (!directory.empty() && ::mkdir(directory.c_str(), 0777) == 0 &&
        can_create_test_file(test_path))
        return true;
    app.ui.message_box("Error", "Unable to Create Download Directory");
    return false;
}

void apply_preferences(const HuntOptions& options, AppState& app) {
    if (options.proxy)
        app.settings.proxy = *options.proxy;
    if (options.timeout)
        app.settings.timeout = *options.timeout;
    if (options.port)
        app.settings.port = *options.port;
    if (options.hounds) {
        app.settings.packcount = *options.hounds;
        retire_slots(app, app.settings.packcount);
    }
    build_keyword_list(app.project.keywords, app.keyword_list);
}

bool apply_search_parameters(const HuntOptions& options, AppState& app) {
    ProjectSettings& project = app.project;
    // Opening the dialog.
    app.hunt_mode = HuntMode::Hunt;
    const bool search_possible = query_has_first_keyword(app.keyword_list);
    if (!search_possible)
        project.search = 0;

    // GO, in the dialog's order.
    store_flag(options.uselib, project.uselib);
    store_flag(options.updatelib, project.updatelib);
    if (search_possible)
        store_flag(options.search, project.search);
    store_flag(options.recurse, project.recurse);
    if (options.verify) {
        project.verify = as_flag(*options.verify == VerifyChoice::Yes);
        project.download = as_flag(*options.verify == VerifyChoice::Download);
    } else if (project.download != 0) {
        // The radio group shows Download when both flags are set.
        project.verify = 0;
    }
    store_existing_files(options, project);
    store_directory(options, project);
    if (project.download != 0 && !test_download_directory(app))
        return false;
    store_sizes(options, project);
    store_flag(options.pics, project.pic);
    store_flag(options.movies, project.movie);
    store_flag(options.limit, project.limit);
    return true;
}

void apply_verify_images(const HuntOptions& options, AppState& app) {
    store_sizes(options, app.project);
    app.hunt_mode = HuntMode::Verify;
}

bool apply_download(const HuntOptions& options, AppState& app) {
    store_existing_files(options, app.project);
    store_directory(options, app.project);
    if (!test_download_directory(app))
        return false;
    store_sizes(options, app.project);
    app.hunt_mode = HuntMode::Download;
    return true;
}

}  // namespace snaphound
