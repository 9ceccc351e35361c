// The fixed-width project header. Its length never changes, so Save can
// rewrite it in place at offset 0 over an existing body.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "store/project_file.h"
#include "support/text.h"

namespace snaphound {

namespace {

constexpr const char* PRODUCT_NAME = "Snaphound";
constexpr int PRODUCT_VERSION = 104;

// A flag prints in two columns and a size in four; anything wider would move
// the body, so values are pinned to what fits.
int clamp_flag(int value) {
    return std::clamp(value, 0, 99);
}
int clamp_size(int value) {
    return std::clamp(value, 0, 9999);
}

// A line feed inside a text would split a header line and shift every key
// after it.
std::string without_line_feeds(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Each key names either a text or a number of the settings.
struct HeaderKey {
    std::string_view key;
    std::string ProjectSettings::*text;
    int ProjectSettings::*number;
};

// Keys are tested in this order and the first one contained in the line
// decides, so "URL=" wins even on a keywords line that quotes it.
constexpr std::array<HeaderKey, 16> HEADER_KEYS = {{
    {"URL=", &ProjectSettings::url, nullptr},
    {"KEYWORDS=", &ProjectSettings::keywords, nullptr},
    {"USELIB=", nullptr, &ProjectSettings::uselib},
    {"UPDATELIB=", nullptr, &ProjectSettings::updatelib},
    {"RECURSE=", nullptr, &ProjectSettings::recurse},
    {"SEARCH=", nullptr, &ProjectSettings::search},
    {"PIC=", nullptr, &ProjectSettings::pic},
    {"MOVIE=", nullptr, &ProjectSettings::movie},
    {"MAXX=", nullptr, &ProjectSettings::maxx},
    {"MAXY=", nullptr, &ProjectSettings::maxy},
    {"VERIFY=", nullptr, &ProjectSettings::verify},
    {"LIMIT=", nullptr, &ProjectSettings::limit},
    {"SKIP=", nullptr, &ProjectSettings::skip},
    {"DOWNLOAD=", nullptr, &ProjectSettings::download},
    {"OVERWRITE=", nullptr, &ProjectSettings::overwrite},
    {"DIRECTORY=", &ProjectSettings::directory, nullptr},
}};

}  // namespace

std::string format_project_header(const ProjectSettings& s) {
    const std::string url = without_line_feeds(s.url);
    const std::string keywords = without_line_feeds(s.keywords);
    std::string header;
    header.reserve(PROJECT_HEADER_SIZE);
    header += format_text("OWNER=%s %i\n", PRODUCT_NAME, PRODUCT_VERSION);
    header += format_text("URL=%-80.80s\n", url.c_str());
    header += format_text("KEYWORDS=%-256.256s\n", keywords.c_str());
    header += format_text("DIRECTORY=%-160.160s\n", s.directory.c_str());
    header += format_text("USELIB=%-2.2i\n", clamp_flag(s.uselib));
    header += format_text("UPDATELIB=%-2.2i\n", clamp_flag(s.updatelib));
    header += format_text("SEARCH=%-2.2i\n", clamp_flag(s.search));
    header += format_text("PIC=%-2.2i\n", clamp_flag(s.pic));
    header += format_text("MOVIE=%-2.2i\n", clamp_flag(s.movie));
    header += format_text("LIMIT=%-2.2i\n", clamp_flag(s.limit));
    header += format_text("VERIFY=%-2.2i\n", clamp_flag(s.verify));
    header += format_text("MAXX=%-4.4i\n", clamp_size(s.maxx));
    header += format_text("MAXY=%-4.4i\n", clamp_size(s.maxy));
    header += format_text("RECURSE=%-2.2i\n", clamp_flag(s.recurse));
    header += format_text("DOWNLOAD=%-2.2i\n", clamp_flag(s.download));
    header += format_text("OVERWRITE=%-2.2i\n", clamp_flag(s.overwrite));
    header += format_text("SKIP=%-2.2i\n", clamp_flag(s.skip));
    header += "BODY=\n";
    return header;
}

void apply_project_header_line(std::string_view line, ProjectSettings& s) {
    for (const HeaderKey& entry : HEADER_KEYS) {
        if (line.find(entry.key) == std::string_view::npos)
            continue;
        const std::size_t eq = line.find('=');
        const std::string_view value = line.substr(eq + 1);
        if (entry.text != nullptr)
            s.*entry.text = std::string(value);
        else
            s.*entry.number = parse_leading_int(value);
        return;
    }
}

}  // namespace snaphound
