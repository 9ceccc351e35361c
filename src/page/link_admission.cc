#include "page/link_admission.h"

#include <cstdint>
#include <string_view>

#include "links/exclude_list.h"
#include "links/hunt_file_ops.h"
#include "links/link_record.h"
#include "links/search_engines.h"
#include "page/html_text.h"
#include "shell/app_state.h"
#include "support/text.h"

namespace snaphound {

namespace {

// Longest address the hunt records, after the query string is cut off.
constexpr std::size_t MAX_ADDRESS = 256;
// Titles are stored in a 50-character field.
constexpr std::size_t MAX_TITLE = 50;

// What the letters after a '.' in a path say about the link, as the rules of
// classify_link rank them: a page mark beats a picture extension, which beats
// a movie extension.
constexpr unsigned MARK_PAGE = 1;
constexpr unsigned MARK_PICTURE = 2;
constexpr unsigned MARK_MOVIE = 4;

// Three letters packed into one number, so that one comparison tests an
// extension.
constexpr std::uint32_t pack3(char a, char b, char c) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<unsigned char>(c);
}

// The mark for the extension starting at `dot` (a '.'): ".htm", ".shtm";
// ".gif", ".jpg", ".tif", ".bmp", ".jpeg"; ".mov", ".avi", ".mpg", ".viv",
// ".fli", ".flc", ".anm", ".ani", ".flx". Letters compare without case.
unsigned extension_mark(std::string_view path, std::size_t dot) {
    if (path.size() - dot < 4)
        return 0;
    const std::uint32_t word = pack3(ascii_lower(path[dot + 1]), ascii_lower(path[dot + 2]),
                                     ascii_lower(path[dot + 3]));
    const bool has_fifth = path.size() - dot >= 5;
    const char fifth = has_fifth ? ascii_lower(path[dot + 4]) : '\0';
    switch (word) {
        case pack3('h', 't', 'm'):
            return MARK_PAGE;
        case pack3('s', 'h', 't'):
            return fifth == 'm' ? MARK_PAGE : 0;
        case pack3('j', 'p', 'e'):
            return fifth == 'g' ? MARK_PICTURE : 0;
        case pack3('g', 'i', 'f'):
        case pack3('j', 'p', 'g'):
        case pack3('t', 'i', 'f'):
        case pack3('b', 'm', 'p'):
            return MARK_PICTURE;
        case pack3('m', 'o', 'v'):
        case pack3('a', 'v', 'i'):
        case pack3('m', 'p', 'g'):
        case pack3('v', 'i', 'v'):
        case pack3('f', 'l', 'i'):
        case pack3('f', 'l', 'c'):
        case pack3('a', 'n', 'm'):
        case pack3('a', 'n', 'i'):
        case pack3('f', 'l', 'x'):
            return MARK_MOVIE;
        default:
            return 0;
    }
}

// Every mark found anywhere in the path, in one pass over its '.'s.
unsigned path_marks(std::string_view path) {
    unsigned marks = 0;
    for (std::size_t dot = path.find('.'); dot != std::string_view::npos;
         dot = path.find('.', dot + 1))
        marks |= extension_mark(path, dot);
    return marks;
}

// "mailto:", "cgi" or "ftp:" anywhere in the address, any case: links the
// hunt never follows. One pass, looking closer only at the three first letters.
bool names_unfollowed_scheme(std::string_view address) {
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = ascii_lower(address[i]);
        if (c != 'm' && c != 'c' && c != 'f')
            continue;
        const std::string_view rest = address.substr(i);
        if ((c == 'm' && starts_with_nocase(rest, "mailto:")) ||
            (c == 'c' && starts_with_nocase(rest, "cgi")) ||
            (c == 'f' && starts_with_nocase(rest, "ftp:")))
            return true;
    }
    return false;
}

std::size_t host_start(std::string_view address) {
    std::size_t slashes = address.find("//");
    return slashes == std::string_view::npos ? 0 : slashes + 2;
}

// A page link must name a host with a dot in it, followed by a path: the
// first '.' of the address lies in the host.
bool has_dotted_host_and_path(std::string_view address) {
    std::size_t slashes = address.find("//");
    if (slashes == std::string_view::npos)
        return false;
    if (address.find('.', slashes + 2) == std::string_view::npos)
        return false;
    std::size_t path = address.find('/', slashes + 2);
    if (path == std::string_view::npos)
        return false;
    return address.find('.') < path;
}

bool is_title_lead_in(char c) {
    switch (c) {
        case '.':
        case ',':
        case ':':
        case ';':
        case '-':
        case '_':
        case '"':
        case '\'':
            return true;
        default:
            return is_space_char(c);
    }
}

void cut_to(std::string& text, std::size_t length) {
    if (text.size() > length)
        text.resize(length);
}

void cut_at_first(std::string& text, char c) {
    std::size_t at = text.find(c);
    if (at != std::string::npos)
        text.resize(at);
}

// Bumps the per-page counter for the link's kind; false when the kind is
// switched off or a page link's address cannot name a page.
bool count_on_page(AppState& app, std::string_view address, std::uint32_t kind) {
    HuntCounters& counters = app.counters;
    if (kind & KIND_PICTURE) {
        if (!app.project.pic)
            return false;
        ++counters.pagePictures;
        return true;
    }
    if (kind & KIND_MOVIE) {
        if (!app.project.movie)
            return false;
        ++counters.pageMovies;
        return true;
    }
    if (!has_dotted_host_and_path(address))
        return false;
    ++counters.pageLinks;
    // Engine result pages are counted as found but never followed: they would
    // lead the hunt into the engines' own link farms.
    return !is_engine_host(address);
}

void count_recorded(AppState& app, std::uint32_t kind) {
    if (kind & KIND_PICTURE)
        ++app.counters.pictures;
    else if (kind & KIND_MOVIE)
        ++app.counters.movies;
    else
        ++app.counters.links;
}

}  // namespace

std::uint32_t classify_link(std::string_view address, const ProjectSettings& project) {
    if (names_unfollowed_scheme(address))
        return 0;
    std::size_t slash = address.find('/', host_start(address));
    if (slash == std::string_view::npos)
        return LINK_KIND_PAGE;
    std::string_view path = address.substr(slash);
    if (path.back() == '/')
        return LINK_KIND_PAGE;
    // The tests look anywhere in the path, query included: the first rule that
    // matches decides, so "/pic.jpg.html" is a page.
    const unsigned marks = path_marks(path);
    if (marks & MARK_PAGE)
        return LINK_KIND_PAGE;
    if (marks & MARK_PICTURE)
        return project.pic ? LINK_KIND_PICTURE : 0;
    if (marks & MARK_MOVIE)
        return project.movie ? LINK_KIND_MOVIE : 0;
    std::string_view last_segment = path.substr(path.rfind('/') + 1);
    return last_segment.find('.') == std::string_view::npos ? LINK_KIND_PAGE : 0;
}

bool admit_link(AppState& app, int slot, std::string& address,
                const std::optional<std::string>& title, std::uint32_t kind, std::uint32_t status,
                std::int32_t width, std::int32_t height) {
    if (app.stop_flag)
        return false;
    if (address.empty())
        return false;
    // Query strings and fragments are never kept: the same picture or page
    // reached with different parameters is one link.
    cut_at_first(address, '#');
    cut_at_first(address, '?');
    if (address.size() > MAX_ADDRESS)
        return false;
    if (is_excluded(app.settings.exclude, address))
        return false;

    if (!count_on_page(app, address, kind))
        return false;

    const LinkRecord* page = (slot >= 0 && slot < HOUND_SLOTS)
                                 ? app.slots[static_cast<std::size_t>(slot)].link.get()
                                 : nullptr;
    // A vendor fetch is never a source of hunt links.
    if (page && (page->kind & KIND_SERVICE))
        return false;
    if (app.url_set.contains(address))
        return false;

    // Most links of a page are known already; their titles are never read.
    std::string recorded_title = "No Title";
    if (title) {
        recorded_title = *title;
        decode_html_text(recorded_title);
        cut_to(recorded_title, MAX_TITLE);
    }

    // Titles often open with separators left over from the page layout
    // ("- Gallery", ": Next").
    decode_html_text(recorded_title);
    std::size_t lead = 0;
    while (lead < recorded_title.size() && is_title_lead_in(recorded_title[lead])) ++lead;
    recorded_title.erase(0, lead);
    cut_to(recorded_title, MAX_TITLE);

    // Some pages write an absolute reference after their own directory.
    replace_first(address, "/ http://", "/");

    LinkRecord link;
    link.title = recorded_title;
    link.url = address;
    link.kind = kind;
    link.status = status;
    link.width = width;
    link.height = height;
    const std::string page_url = page ? page->url : std::string();
    if (store_admitted_link(app, page_url, std::move(link)) < 0)
        return false;
    count_recorded(app, kind);
    return true;
}

}  // namespace snaphound
