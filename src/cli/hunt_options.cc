/*
 * Turns the arguments of the hunt, verify and download commands into a HuntOptions record, then
 * writes the record's options into the dialog forms. parse_hunt_options walks the arguments once.
 * For hunt it tries the check-box pairs in FLAGS first, then looks the argument up in the OPTIONS
 * table, whose run mask decides which commands accept it and whose setter stores the value or sets
 * the error. Numbers go through parse_whole_number and are clamped in set_number. Each apply_
 * function opens its form, copies only the options that were given over the form's fields, and
 * stores the form, so an absent option keeps the stored setting.
 */
#include "cli/hunt_options.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/hound_slot.h"

namespace snaphound {

namespace {

// One bit per run, so that one OptionSpec's runs mask can name several commands at once; run_bit
// picks the bit for the current run.
constexpr unsigned RUN_HUNT = 1u << 0;
constexpr unsigned RUN_VERIFY = 1u << 1;
constexpr unsigned RUN_DOWNLOAD = 1u << 2;
constexpr unsigned RUN_ALL = RUN_HUNT | RUN_VERIFY | RUN_DOWNLOAD;

constexpr int MAX_PORT = 65535;

unsigned run_bit(CliRun run) {
    switch (run) {
        case CliRun::Hunt:
            return RUN_HUNT;
        case CliRun::Verify:
            return RUN_VERIFY;
        case CliRun::Download:
            return RUN_DOWNLOAD;
    }
    // Only a value outside the three enumerators gets here; a zero mask matches no option, so
    // every option would then be reported unknown.
    return 0;
}

// A whole decimal number with an optional sign, nothing else around it.
// Numbers beyond the int range saturate: every caller clamps anyway.
std::optional<int> parse_whole_number(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    // A leading "-" makes the number negative and a leading "+" is dropped; an empty text or a
    // lone sign fails at the next test.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    // The cap is one above INT_MAX so that a saturated negative number still reaches INT_MIN:
    // "-99999999999" saturates to cap, is negated to INT_MIN, and the clamp keeps it, while
    // "99999999999" clamps down to INT_MAX.
    constexpr long long cap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        // Saturating on every digit keeps value at or below cap before each multiply, so value *
        // 10 cannot overflow long long, however many digits follow.
        value = std::min(cap, value * 10 + (c - '0'));
    }
    if (negative)
        value = -value;
    value = std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max());
    return static_cast<int>(value);
}

using Setter = bool (*)(HuntOptions& options, const std::string& value, std::string& error);

// One command-line option: its exact name, the runs that accept it, whether it consumes the next
// argument as its value, and the setter that writes HuntOptions or fills the error text.
struct OptionSpec {
    const char* name;
    unsigned runs;
    bool takes_value;
    Setter set;
};

// A text that is not a whole number fails with a message naming the option; a good one is clamped,
// so "--port 70000" stores 65535 and "--hounds 0" stores 1.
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
    // A pointer to member lets take_flag write any of the seven optional flags through one loop.
    std::optional<bool> HuntOptions::*field;
};

// The on name stores true and the off name false; when a pair appears twice, the later argument
// wins.
const FlagSpec FLAGS[] = {
    {"--pics", "--no-pics", &HuntOptions::pics},
    {"--movies", "--no-movies", &HuntOptions::movies},
    {"--limit", "--no-limit", &HuntOptions::limit},
    {"--recurse", "--no-recurse", &HuntOptions::recurse},
    {"--search", "--no-search", &HuntOptions::search},
    {"--uselib", "--no-uselib", &HuntOptions::uselib},
    {"--updatelib", "--no-updatelib", &HuntOptions::updatelib},
};

// Looked up by exact name. --verify, --no-verify and --download all write the same verify field,
// so the last one given wins.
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
         o.verify = VerifyOption::Yes;
         return true;
     }},
    {"--no-verify", RUN_HUNT, false,
     [](HuntOptions& o, const std::string&, std::string&) {
         o.verify = VerifyOption::No;
         return true;
     }},
    {"--download", RUN_HUNT, false,
     [](HuntOptions& o, const std::string&, std::string&) {
         o.verify = VerifyOption::Download;
         return true;
     }},
    {"--min-width", RUN_ALL, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         return set_number(o.min_width, "--min-width", v, MIN_PICTURE_SIZE, MAX_PICTURE_SIZE, e);
     }},
    {"--min-height", RUN_ALL, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         return set_number(o.min_height, "--min-height", v, MIN_PICTURE_SIZE, MAX_PICTURE_SIZE, e);
     }},
    {"--dir", RUN_HUNT | RUN_DOWNLOAD, true,
     [](HuntOptions& o, const std::string& v, std::string&) {
         o.directory = v;
         return true;
     }},
    {"--existing", RUN_HUNT | RUN_DOWNLOAD, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         // Only these three exact words are accepted; any other spelling or case fails.
         if (v == "skip") {
             o.existing = ExistingFilesOption::Skip;
         } else if (v == "overwrite") {
             o.existing = ExistingFilesOption::Overwrite;
         } else if (v == "rename") {
             o.existing = ExistingFilesOption::Rename;
         } else {
             e = "--existing takes skip, overwrite or rename, not '" + v + "'";
             return false;
         }
         return true;
     }},
    {"--hounds", RUN_HUNT, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         // Clamped to 1 through HOUND_SLOTS.
         return set_number(o.hounds, "--hounds", v, 1, HOUND_SLOTS, e);
     }},
    {"--timeout", RUN_HUNT, true,
     [](HuntOptions& o, const std::string& v, std::string& e) {
         // Bounded only from below; any whole number of 1 or more is kept.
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

// Returns a pointer into the static table, or null for a name the table lacks.
const OptionSpec* find_option(const std::string& name) {
    for (const OptionSpec& spec : OPTIONS) {
        if (name == spec.name)
            return &spec;
    }
    return nullptr;
}

// A number option as the dialog's field would hold it.
void put_number(const std::optional<int>& option, std::string& field) {
    // Written as decimal text because the form field is a string; an absent option leaves the
    // field as the form opened it.
    if (option)
        field = std::to_string(*option);
}

void put_flag(const std::optional<bool>& option, bool& field) {
    if (option)
        field = *option;
}

template <typename Form>
void put_sizes(const HuntOptions& options, Form& form) {
    // The minimum width goes into the form's maxx field and the height into maxy; the template
    // serves every form type that has those two string fields.
    put_number(options.min_width, form.maxx);
    put_number(options.min_height, form.maxy);
}

}  // namespace

// Every argument must be an option: a plain word is an unknown option. Options that take a value
// consume the next argument whatever it looks like, so "--dir --open" sets the directory to
// "--open".
std::optional<HuntOptions> parse_hunt_options(CliRun run, const std::vector<std::string>& args,
                                              std::string& error) {
    HuntOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Only hunt accepts the check-box pairs; for verify and download, "--pics" reaches the
        // table, is not found and is reported unknown.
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
            // Advancing i here keeps the value from being read as the next option.
            value = args[++i];
        }
        // A failing setter has already written error, so nothing is added here.
        if (!spec->set(options, value, error))
            return std::nullopt;
    }
    return options;
}

void apply_preferences(const HuntOptions& options, AppState& app) {
    // The connection options are copied over the opened form and stored; unlike the other apply_
    // functions this store reports no failure.
    PreferencesForm form = open_preferences(app, {});
    if (options.proxy)
        form.proxy = *options.proxy;
    put_number(options.timeout, form.timeout);
    put_number(options.port, form.port);
    put_number(options.hounds, form.packcount);
    store_preferences(form, app);
}

bool apply_search_parameters(const HuntOptions& options, AppState& app) {
    SearchParametersForm form = open_search_parameters(app);
    put_flag(options.uselib, form.uselib);
    put_flag(options.updatelib, form.updatelib);
    put_flag(options.search, form.search);
    put_flag(options.recurse, form.recurse);
    put_flag(options.pics, form.pic);
    put_flag(options.movies, form.movie);
    put_flag(options.limit, form.limit);
    put_sizes(options, form);
    // The verify choice, the existing-files choice and the directory are copied only when given.
    if (options.verify)
        form.verify = *options.verify;
    if (options.existing)
        form.existing = *options.existing;
    if (options.directory)
        form.directory = *options.directory;
    // The result of the store is the caller's answer: false leaves the search parameters only
    // partly stored.
    return store_search_parameters(form, app);
}

void apply_verify_images(const HuntOptions& options, AppState& app) {
    VerifyImagesForm form = open_verify_images(app);
    put_sizes(options, form);
    // The verify form holds only the two sizes; its store returns nothing.
    store_verify_images(form, app);
}

bool apply_download(const HuntOptions& options, AppState& app) {
    DownloadForm form = open_download(app);
    put_sizes(options, form);
    if (options.existing)
        form.existing = *options.existing;
    if (options.directory)
        form.directory = *options.directory;
    // False when the store fails, such as on a directory it cannot make.
    return store_download(form, app);
}

}  // namespace snaphound
