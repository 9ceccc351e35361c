#include "page/tag_scanner.h"

#include <algorithm>
#include <vector>

#include "engine/hunt_display.h"
#include "page/html_text.h"
#include "page/link_admission.h"
#include "shell/app_state.h"
#include "store/url_library.h"
#include "support/text.h"

namespace snaphound {

namespace {

// Longest value or title a tag yields; also how far past a tag a handler
// looks for its title, so that no page can make the scan quadratic.
constexpr std::size_t MAX_TEXT = 4096;
// The page title is taken from this many characters after <TITLE>.
constexpr std::size_t PAGE_TITLE_SOURCE = 50;
// Titles are stored in a 50-character field.
constexpr std::size_t MAX_TITLE = 50;
constexpr const char* UNKNOWN_TITLE = "~Unknown~";

std::size_t skip_spaces(std::string_view text, std::size_t i, std::size_t end) {
    while (i < end && is_space_char(text[i])) ++i;
    return i;
}

bool space_at(std::string_view text, std::size_t i) {
    return i < text.size() && is_space_char(text[i]);
}

// Position just after the tag's name when the tag at `at` ('<', optional
// whitespace, then the name in any case) starts with `name`; npos otherwise.
std::size_t after_tag_name(std::string_view text, std::size_t at, std::string_view name) {
    std::size_t i = skip_spaces(text, at + 1, text.size());
    if (!starts_with_nocase(text.substr(i), name))
        return npos;
    return i + name.size();
}

std::size_t find_or_end(std::string_view text, char c, std::size_t from) {
    std::size_t at = text.find(c, from);
    return at == npos ? text.size() : at;
}

std::string copy_limited(std::string_view text, std::size_t from, std::size_t to) {
    return std::string(text.substr(from, std::min(to - from, MAX_TEXT)));
}

// The text after the last '/' of an address; empty when there is none.
std::string last_segment(std::string_view url) {
    std::size_t slash = url.rfind('/');
    return slash == npos ? std::string() : std::string(url.substr(slash + 1));
}

// From just after an attribute name: whitespace, '=', whitespace. Returns
// where the value starts, or npos when the '=' is missing or the text ends.
std::size_t value_start_after(std::string_view text, std::size_t name_end) {
    std::size_t i = skip_spaces(text, name_end, text.size());
    if (i >= text.size() || text[i] != '=')
        return npos;
    i = skip_spaces(text, i + 1, text.size());
    return i < text.size() ? i : npos;
}

std::size_t find_space_or(std::string_view text, std::size_t from, char stop) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == stop || is_space_char(text[i]))
            return i;
    return npos;
}

// Where a value lies in the text, [begin, end), and where the tag goes on.
struct ValueSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t rest = 0;
};

// A value that opens with '"' runs to the next '"'; nothing when the quote
// never closes.
std::optional<ValueSpan> quoted_value(std::string_view text, std::size_t quote) {
    std::size_t close = text.find('"', quote + 1);
    if (close == npos)
        return std::nullopt;
    return ValueSpan{quote + 1, close, close + 1};
}

// The value of an IMG or AREA attribute, from just after its name: quoted,
// or up to the next blank or '>'. An unquoted value that nothing ends is
// refused unless `may_run_to_end`, when it runs to the end of the text.
std::optional<ValueSpan> attribute_value(std::string_view text, std::size_t name_end,
                                         bool may_run_to_end) {
    const std::size_t i = value_start_after(text, name_end);
    if (i == npos)
        return std::nullopt;
    if (text[i] == '"')
        return quoted_value(text, i);
    std::size_t stop = find_space_or(text, i, '>');
    if (stop == npos) {
        if (!may_run_to_end)
            return std::nullopt;
        stop = text.size();
    }
    return ValueSpan{i, stop, stop};
}

// INPUT attributes: whitespace, an optional '=', whitespace, an optional '"';
// the value runs to the next '"' of the tag.
std::optional<std::string> input_attribute(std::string_view tag, std::size_t name_end) {
    std::size_t i = skip_spaces(tag, name_end, tag.size());
    if (i < tag.size() && tag[i] == '=')
        ++i;
    i = skip_spaces(tag, i, tag.size());
    if (i < tag.size() && tag[i] == '"')
        ++i;
    std::size_t close = tag.find('"', i);
    if (close == npos)
        return std::nullopt;
    return copy_limited(tag, i, close);
}

int number_after_equals(std::string_view region, std::size_t name_at) {
    std::size_t eq = region.find('=', name_at);
    return eq == npos ? 0 : parse_leading_int(region.substr(eq + 1));
}

// The text of an OPTION runs to the next closing tag or OPTION tag.
std::size_t option_text_end(std::string_view text, std::size_t start) {
    const std::size_t window_end = std::min(text.size(), start + MAX_TEXT);
    for (std::size_t i = start; i < window_end; ++i) {
        if (text[i] != '<')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '/')
            return i;
        if (starts_with_nocase(text.substr(i + 1), "OPTION"))
            return i;
    }
    return window_end;
}

// The anchor text: after the opening tag, whitespace, entities and tags are
// passed over; the title runs from the first other character to just before
// the tag that holds the next "/A". Everything is looked for within a window,
// so a page of endless tags cannot make each anchor read to its end.
std::optional<std::string> anchor_text(std::string_view text, std::size_t start) {
    std::string_view window = text.substr(0, std::min(text.size(), start + MAX_TEXT));
    std::size_t c = start;
    for (;;) {
        if (c >= window.size())
            return std::nullopt;
        const char ch = window[c];
        if (is_space_char(ch)) {
            ++c;
        } else if (ch == '&') {
            std::size_t semicolon = window.find(';', c + 1);
            if (semicolon == npos)
                return std::nullopt;
            c = semicolon + 1;
        } else if (ch == '<') {
            std::size_t end = find_tag_end(window, c, '>');
            if (end == npos)
                return std::nullopt;
            c = end + 1;
        } else {
            break;
        }
    }
    std::string_view reach = text.substr(0, std::min(text.size(), c + MAX_TEXT));
    std::size_t lt = reach.find('<', c + 1);
    if (lt == npos)
        return std::nullopt;
    std::size_t close = find_nocase(reach, "/A", lt);
    if (close == npos)
        return std::nullopt;
    std::size_t open = reach.rfind('<', close);
    return std::string(text.substr(c, open - c));
}

std::optional<std::string> area_title(std::string_view text, std::size_t name_end,
                                      std::size_t tag_end, const std::string& url) {
    std::string_view after = text.substr(name_end, std::min(tag_end - name_end, MAX_TEXT));
    std::size_t alt = find_nocase(after, " ALT=");
    if (alt == npos) {
        std::string segment = last_segment(url);
        if (segment.empty())
            return std::nullopt;
        return segment;
    }
    std::size_t i = skip_spaces(after, alt + 5, after.size());
    if (i < after.size() && after[i] == '"') {
        std::size_t close = find_or_end(after, '"', i + 1);
        return std::string(after.substr(i + 1, close - i - 1));
    }
    std::size_t stop = find_or_end(after, ' ', i);
    return std::string(after.substr(i, stop - i));
}

// Deletes "./" steps: the first from the start, repeatedly. Building the
// result left to right and removing each step as it completes gives the same
// text in one pass.
void drop_dot_steps(std::string& address) {
    std::string out;
    out.reserve(address.size());
    for (char c : address) {
        out.push_back(c);
        const std::size_t n = out.size();
        if (c == '/' && n >= 2 && out[n - 2] == '.')
            out.resize(n - 2);
    }
    address = std::move(out);
}

bool is_absolute_reference(std::string_view reference) {
    return starts_with_nocase(reference, "http:") || starts_with_nocase(reference, "https:") ||
           starts_with_nocase(reference, "ftp:") || starts_with_nocase(reference, "mailto:");
}

std::size_t host_start(std::string_view address) {
    std::size_t slashes = address.find("//");
    return slashes == npos ? 0 : slashes + 2;
}

bool take_any_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out) {
    return take_option_tag(text, at, base, out) || take_input_tag(text, at, base, out) ||
           take_image_tag(text, at, base, out) || take_area_tag(text, at, base, out) ||
           take_anchor_tag(text, at, base, out);
}

void take_page_title(LinkRecord* page, std::string_view text, std::size_t from) {
    std::string title(text.substr(from, PAGE_TITLE_SOURCE));
    decode_html_text(title);
    std::size_t lt = title.find('<');
    if (lt != std::string::npos)
        title.resize(lt);
    std::replace(title.begin(), title.end(), '\n', ' ');
    std::replace(title.begin(), title.end(), '\r', ' ');
    trim_text(title);
    // Replacing double spaces until none is left leaves each run as one space.
    std::string single;
    single.reserve(title.size());
    for (char c : title)
        if (c != ' ' || single.empty() || single.back() != ' ')
            single.push_back(c);
    if (!single.empty() && page)
        page->title = std::move(single);
}

void process_found_link(AppState& app, int slot, FoundLink& found) {
    if (!found.url)
        return;
    // Script addresses give a different page for every visit.
    if (contains_nocase(*found.url, "cgi"))
        return;
    normalise_spaces(*found.url);
    if (found.title)
        normalise_spaces(*found.title);
    // A declared size that does not exceed the minimum is a thumbnail or a
    // spacer; an undeclared size (0) is decided when the picture is probed.
    if ((found.width != 0 && found.width <= app.project.maxx) ||
        (found.height != 0 && found.height <= app.project.maxy))
        return;
    const std::uint32_t kind = classify_link(*found.url, app.project);
    if (kind == 0)
        return;
    admit_link(app, slot, *found.url, found.title, kind, 0, found.width, found.height);
}

void finish_page(AppState& app, int slot) {
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    HuntCounters& counters = app.counters;
    refresh_counters(app);
    if (counters.pagePictures > 0 || counters.pageMovies > 0) {
        LinkRecord* page = hound.link.get();
        if (page && app.project.updatelib && !(page->status & STATUS_IN_LIBRARY) &&
            !(page->kind & KIND_SEED))
            add_library_entry(app, hound, false);
        ++counters.galleryPages;
        if (page)
            page->kind |= KIND_GALLERY;
    }
    hound_status(app, slot,
                 format_text("Hound %i Found %li pics, %li movies, %li links", slot + 1,
                             counters.pagePictures, counters.pageMovies, counters.pageLinks));
}

}  // namespace

void drop_parent_steps(std::string& address) {
    const std::size_t first_step = address.find("../");
    if (first_step == std::string::npos)
        return;
    // A step never climbs above the host: the segments it may remove start
    // after the first '/' of the path (or, for a host that itself holds a
    // step, after the scheme's "//").
    std::optional<std::size_t> floor;
    const std::size_t slashes = address.find("//");
    if (slashes != std::string::npos) {
        const std::size_t host_slash = address.find('/', slashes + 2);
        floor =
            (host_slash != std::string::npos && first_step > host_slash) ? host_slash : slashes + 1;
    }
    // Removing the first step from the start, repeatedly, equals building the
    // result left to right and resolving each step as soon as it completes:
    // the text already built never holds a step. Keeping the positions of its
    // '/' makes finding the segment before a step constant time.
    std::string out;
    out.reserve(address.size());
    std::vector<std::size_t> slash_at;
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        out.push_back(c);
        if (c != '/')
            continue;
        const std::size_t n = out.size();
        if (n < 3 || out[n - 2] != '.' || out[n - 3] != '.') {
            slash_at.push_back(n - 1);
            continue;
        }
        const std::size_t step = n - 3;
        std::size_t keep = step;  // a trailing step goes alone: a/../ becomes a/
        if (i + 1 < address.size()) {
            // The segment before the step starts after the second-last '/'
            // before it; without one it reaches back to the start.
            if (slash_at.size() >= 2) {
                const std::size_t segment_slash = slash_at[slash_at.size() - 2];
                keep = (floor && segment_slash < *floor) ? step : segment_slash + 1;
            } else {
                keep = floor ? step : 0;
            }
        }
        out.resize(keep);
        while (!slash_at.empty() && slash_at.back() >= keep) slash_at.pop_back();
    }
    address = std::move(out);
}

std::string resolve_link(std::string_view base, std::string_view reference) {
    std::string address;
    if (base.empty() || is_absolute_reference(reference)) {
        address.assign(reference.substr(0, MAX_TEXT));
    } else {
        const std::size_t room = reference.size() < MAX_TEXT ? MAX_TEXT - reference.size() : 0;
        address.assign(base.substr(0, room));
        const std::size_t host = host_start(address);
        const bool from_root = !reference.empty() && reference.front() == '/';
        std::size_t cut = from_root ? address.find('/', host) : address.rfind('/');
        if (cut != std::string::npos && cut < host)
            cut = std::string::npos;
        // A base with no '/' after its host ("http://host") is its own root.
        if (cut == std::string::npos)
            address.push_back('/');
        else
            address.resize(cut + 1);
        address.append(from_root ? reference.substr(1) : reference);
        if (address.size() > MAX_TEXT)
            address.resize(MAX_TEXT);
    }
    // Steps are resolved in absolute references too: removing "./" alone
    // would turn a/../b into a/.b.
    drop_parent_steps(address);
    drop_dot_steps(address);
    return address;
}

std::string clean_link_title(std::string title, std::string_view url) {
    if (title.empty() && !url.empty())
        title = last_segment(url);
    decode_html_text(title);
    std::replace(title.begin(), title.end(), '<', ' ');
    std::replace(title.begin(), title.end(), '>', ' ');
    trim_text(title);
    if (title.size() > MAX_TITLE)
        title.resize(MAX_TITLE);
    if (title.empty())
        title = UNKNOWN_TITLE;
    return title;
}

bool take_option_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out) {
    if (after_tag_name(text, at, "OPTION") == npos)
        return false;
    const std::size_t gt = text.find('>', at);
    const std::string_view tag = text.substr(0, gt == npos ? text.size() : gt);
    const std::size_t name = find_nocase(tag, "value", at);
    if (name == npos)
        return false;
    std::size_t i = skip_spaces(tag, name + 5, tag.size());
    if (i >= tag.size() || tag[i] != '=')
        return false;
    i = skip_spaces(tag, i + 1, tag.size());
    if (i >= tag.size() || tag[i] != '"')
        return false;
    const std::size_t close = tag.find('"', i + 1);
    const std::string url =
        resolve_link(base, copy_limited(tag, i + 1, close == npos ? tag.size() : close));
    out.url = url;
    if (close != npos && gt != npos) {
        const std::size_t start = skip_spaces(text, gt + 1, text.size());
        const std::size_t stop = option_text_end(text, start);
        out.title = clean_link_title(std::string(text.substr(start, stop - start)), url);
    }
    return true;
}

bool take_input_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out) {
    if (after_tag_name(text, at, "INPUT") == npos)
        return false;
    const std::size_t end = find_tag_end(text, at, '>');
    const std::string_view tag = text.substr(0, end == npos ? text.size() : end);
    // Buttons and hidden fields carry no address worth following.
    if (find_nocase(tag, "TYPE=", at) != npos &&
        (find_nocase(tag, "SUBMIT", at) != npos || find_nocase(tag, "HIDDEN", at) != npos ||
         find_nocase(tag, "RESET", at) != npos))
        return false;
    std::size_t name = find_nocase(tag, "value", at);
    std::size_t name_length = 5;
    if (name == npos) {
        name = find_nocase(tag, "src", at);
        name_length = 3;
    }
    if (name != npos) {
        if (auto value = input_attribute(tag, name + name_length))
            out.url = resolve_link(base, *value);
    }
    const std::size_t title_name = find_nocase(tag, "name", at);
    if (title_name != npos) {
        if (auto title = input_attribute(tag, title_name + 4))
            out.title = clean_link_title(*title, out.url ? *out.url : std::string());
    }
    return true;
}

bool take_image_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out) {
    std::size_t name_end = after_tag_name(text, at, "IMG");
    if (name_end == npos)
        name_end = after_tag_name(text, at, "EMBED");
    if (name_end == npos || !space_at(text, name_end))
        return false;
    const std::string_view tag = text.substr(0, find_or_end(text, '>', at));
    const std::size_t src = find_nocase(tag, "SRC", at);
    if (src == npos)
        return false;
    const std::optional<ValueSpan> found = attribute_value(text, src + 3, false);
    if (!found)
        return false;
    const ValueSpan value = *found;
    const std::string url = resolve_link(base, copy_limited(text, value.begin, value.end));
    out.url = url;
    // The declared size lies between the value and the end of the tag. Only
    // a tag that declares a height is taken to declare a size at all.
    const std::size_t region_end =
        std::min(find_or_end(text, '>', value.rest), value.rest + MAX_TEXT);
    const std::string_view region = text.substr(value.rest, region_end - value.rest);
    const std::size_t height = find_nocase(region, "HEIGHT");
    if (height != npos) {
        out.height = number_after_equals(region, height);
        const std::size_t width = find_nocase(region, "WIDTH");
        if (width != npos)
            out.width = number_after_equals(region, width);
    }
    std::string segment = last_segment(url);
    if (!segment.empty())
        out.title = std::move(segment);
    return true;
}

bool take_area_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out) {
    const std::size_t name_end = after_tag_name(text, at, "AREA");
    if (name_end == npos || !space_at(text, name_end))
        return false;
    const std::size_t tag_end = find_or_end(text, '>', at);
    const std::size_t href = find_nocase(text.substr(0, tag_end), "HREF", at);
    if (href == npos)
        return false;
    const std::optional<ValueSpan> value = attribute_value(text, href + 4, true);
    if (!value)
        return false;
    const std::string url = resolve_link(base, copy_limited(text, value->begin, value->end));
    out.url = url;
    out.title = area_title(text, name_end, tag_end, url);
    return true;
}

bool take_anchor_tag(std::string_view text, std::size_t at, std::string_view base, FoundLink& out) {
    std::size_t i = skip_spaces(text, at + 1, text.size());
    if (i >= text.size() || ascii_lower(text[i]) != 'a' || !space_at(text, i + 1))
        return false;
    // HREF must be the anchor's first attribute.
    i = skip_spaces(text, i + 1, text.size());
    if (!starts_with_nocase(text.substr(i), "HREF"))
        return false;
    i = value_start_after(text, i + 4);
    if (i == npos)
        return false;
    ValueSpan value;
    if (text[i] == '"') {
        auto quoted = quoted_value(text, i);
        if (!quoted)
            return false;
        value = *quoted;
    } else {
        // An unquoted reference runs to the '>', further attributes included.
        const std::size_t gt = text.find('>', i);
        if (gt == npos)
            return false;
        value = ValueSpan{i, gt, gt};
    }
    const std::string reference = copy_limited(text, value.begin, value.end);
    // Links into a page are never taken.
    if (reference.find('#') != std::string::npos)
        return false;
    const std::string url = resolve_link(base, reference);
    out.url = url;
    const std::size_t gt = text.find('>', value.rest);
    if (gt == npos)
        return true;
    if (auto title = anchor_text(text, gt + 1))
        out.title = clean_link_title(*title, url);
    return true;
}

void scan_page(AppState& app, int slot, std::string_view text) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return;
    // The received text ends at its first NUL, as every other reader of it sees it.
    text = text.substr(0, text.find('\0'));
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    app.counters.pagePictures = 0;
    app.counters.pageMovies = 0;
    app.counters.pageLinks = 0;
    const std::string base = hound.link ? hound.link->url : std::string();

    // An entity reference is passed over up to the next ';'. Knowing where the
    // last ';' is spares each of many bare '&' a search to the end.
    const std::size_t last_semicolon = text.rfind(';');
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '&') {
            i = (last_semicolon != npos && last_semicolon > i) ? text.find(';', i + 1) + 1 : i + 1;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        if (starts_with_nocase(text.substr(i), "<TITLE")) {
            const std::size_t gt = text.find('>', i);
            if (gt == npos)
                break;
            take_page_title(hound.link.get(), text, gt + 1);
            i = gt + 1;
            continue;
        }
        FoundLink found;
        if (take_any_tag(text, i, base, found))
            process_found_link(app, slot, found);
        const std::size_t end = find_tag_end(text, i, '>');
        if (end == npos)
            break;
        i = end + 1;
    }
    finish_page(app, slot);
}

}  // namespace snaphound
