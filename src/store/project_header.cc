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

enum class Field {
    url,
    keywords,
    uselib,
    updatelib,
    recurse,
    search,
    pic,
    movie,
    maxx,
    maxy,
    verify,
    limit,
    skip,
    download,
    overwrite,
    directory
};

struct HeaderKey {
    std::string_view key;
    Field field;
};

// Keys are tested in this order and the first one contained in the line
// decides, so "URL=" wins even on a keywords line that quotes it.
constexpr std::array<HeaderKey, 16> HEADER_KEYS = {{
    {"URL=", Field::url},
    {"KEYWORDS=", Field::keywords},
    {"USELIB=", Field::uselib},
    {"UPDATELIB=", Field::updatelib},
    {"RECURSE=", Field::recurse},
    {"SEARCH=", Field::search},
    {"PIC=", Field::pic},
    {"MOVIE=", Field::movie},
    {"MAXX=", Field::maxx},
    {"MAXY=", Field::maxy},
    {"VERIFY=", Field::verify},
    {"LIMIT=", Field::limit},
    {"SKIP=", Field::skip},
    {"DOWNLOAD=", Field::download},
    {"OVERWRITE=", Field::overwrite},
    {"DIRECTORY=", Field::directory},
}};

int* numeric_field(Field field, ProjectSettings& s) {
    switch (field) {
        case Field::uselib:
            return &s.uselib;
        case Field::updatelib:
            return &s.updatelib;
        case Field::recurse:
            return &s.recurse;
        case Field::search:
            return &s.search;
        case Field::pic:
            return &s.pic;
        case Field::movie:
            return &s.movie;
        case Field::maxx:
            return &s.maxx;
        case Field::maxy:
            return &s.maxy;
        case Field::verify:
            return &s.verify;
        case Field::limit:
            return &s.limit;
        case Field::skip:
            return &s.skip;
        case Field::download:
            return &s.download;
        case Field::overwrite:
            return &s.overwrite;
        default:
            return nullptr;
    }
}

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
        switch (entry.field) {
            case Field::url:
                s.url = std::string(value);
                break;
            case Field::keywords:
                s.keywords = std::string(value);
                break;
            case Field::directory:
                s.directory = std::string(value);
                break;
            default:
                *numeric_field(entry.field, s) = parse_leading_int(value);
                break;
        }
        return;
    }
}

}  // namespace snaphound
