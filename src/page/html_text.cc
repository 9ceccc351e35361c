#include "page/html_text.h"

#include <algorithm>
#include <array>
#include <climits>

#include "support/text.h"

namespace snaphound {
namespace {

struct Entity {
    std::string_view name;  // between '&' and ';'
    unsigned char code;
};

// The markup entities; matched without regard to case.
constexpr std::array<Entity, 4> MARKUP_ENTITIES{{
    {"quot", '"'},
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
}};

// The capital letters 0xC0-0xDE (without 0xD7); matched with regard to case,
// so that "&Auml;" and "&auml;" stay apart.
constexpr std::array<Entity, 30> CAPITAL_ENTITIES{{
    {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2},  {"Atilde", 0xC3}, {"Auml", 0xC4},
    {"Aring", 0xC5},  {"AElig", 0xC6},  {"Ccedil", 0xC7}, {"Egrave", 0xC8}, {"Eacute", 0xC9},
    {"Ecirc", 0xCA},  {"Euml", 0xCB},   {"Igrave", 0xCC}, {"Iacute", 0xCD}, {"Icirc", 0xCE},
    {"Iuml", 0xCF},   {"ETH", 0xD0},    {"Ntilde", 0xD1}, {"Ograve", 0xD2}, {"Oacute", 0xD3},
    {"Ocirc", 0xD4},  {"Otilde", 0xD5}, {"Ouml", 0xD6},   {"Oslash", 0xD8}, {"Ugrave", 0xD9},
    {"Uacute", 0xDA}, {"Ucirc", 0xDB},  {"Uuml", 0xDC},   {"Yacute", 0xDD}, {"THORN", 0xDE},
}};

// Every other Latin-1 entity from 0xA1 to 0xFF; matched without regard to
// case, which is why "&AUML;" decodes to the small letter. nbsp (0xA0) and
// sect (0xA7) are deliberately absent: such references are deleted.
constexpr std::array<Entity, 64> OTHER_ENTITIES{{
    {"iexcl", 0xA1},  {"cent", 0xA2},   {"pound", 0xA3},  {"curren", 0xA4}, {"yen", 0xA5},
    {"brvbar", 0xA6}, {"uml", 0xA8},    {"copy", 0xA9},   {"ordf", 0xAA},   {"laquo", 0xAB},
    {"not", 0xAC},    {"shy", 0xAD},    {"reg", 0xAE},    {"macr", 0xAF},   {"deg", 0xB0},
    {"plusmn", 0xB1}, {"sup2", 0xB2},   {"sup3", 0xB3},   {"acute", 0xB4},  {"micro", 0xB5},
    {"para", 0xB6},   {"middot", 0xB7}, {"cedil", 0xB8},  {"sup1", 0xB9},   {"ordm", 0xBA},
    {"raquo", 0xBB},  {"frac14", 0xBC}, {"frac12", 0xBD}, {"frac34", 0xBE}, {"iquest", 0xBF},
    {"times", 0xD7},  {"szlig", 0xDF},  {"agrave", 0xE0}, {"aacute", 0xE1}, {"acirc", 0xE2},
    {"atilde", 0xE3}, {"auml", 0xE4},   {"aring", 0xE5},  {"aelig", 0xE6},  {"ccedil", 0xE7},
    {"egrave", 0xE8}, {"eacute", 0xE9}, {"ecirc", 0xEA},  {"euml", 0xEB},   {"igrave", 0xEC},
    {"iacute", 0xED}, {"icirc", 0xEE},  {"iuml", 0xEF},   {"eth", 0xF0},    {"ntilde", 0xF1},
    {"ograve", 0xF2}, {"oacute", 0xF3}, {"ocirc", 0xF4},  {"otilde", 0xF5}, {"ouml", 0xF6},
    {"divide", 0xF7}, {"oslash", 0xF8}, {"ugrave", 0xF9}, {"uacute", 0xFA}, {"ucirc", 0xFB},
    {"uuml", 0xFC},   {"yacute", 0xFD}, {"thorn", 0xFE},  {"yuml", 0xFF},
}};

constexpr std::size_t LONGEST_ENTITY_NAME = 6;

bool same_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && starts_with_nocase(a, b);
}

template <std::size_t N>
const Entity* find_entity(const std::array<Entity, N>& table, std::string_view name,
                          bool ignore_case) {
    for (const Entity& e : table) {
        if (ignore_case ? same_nocase(name, e.name) : name == e.name)
            return &e;
    }
    return nullptr;
}

// The byte a named reference stands for, tried in the order that lets the
// capital letters keep their case while every other name ignores it.
const Entity* lookup_named(std::string_view name) {
    if (name.size() > LONGEST_ENTITY_NAME)
        return nullptr;
    if (const Entity* e = find_entity(MARKUP_ENTITIES, name, true))
        return e;
    if (const Entity* e = find_entity(CAPITAL_ENTITIES, name, false))
        return e;
    return find_entity(OTHER_ENTITIES, name, true);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the reference at `at` ("&#" + digits + ';') when it is written
// exactly as "&#%03i;" prints its value: at least three digits, and no
// leading zero beyond the padding that printing adds. 0 when it is not.
std::size_t canonical_numeric_length(std::string_view text, std::size_t at) {
    std::size_t digits_from = at + 2;
    std::size_t end = digits_from;
    while (end < text.size() && is_digit(text[end])) ++end;
    std::size_t digits = end - digits_from;
    if (digits < 3 || end >= text.size() || text[end] != ';')
        return 0;
    if (digits > 3 && text[digits_from] == '0')
        return 0;
    return end + 1 - at;
}

// Pass 1: every complete tag becomes one space. The write cursor never
// passes the read cursor, so the unread text is still the original and
// find_tag_end can look at it directly.
void remove_tags(std::string& text) {
    // Bytes before the first '<' stay where they are.
    std::size_t read = std::min(text.find('<'), text.size());
    std::size_t write = read;
    while (read < text.size()) {
        if (text[read] == '<') {
            std::size_t end = find_tag_end(text, read, '>');
            if (end == npos)
                break;  // an unfinished tag keeps the rest as it is
            text[write++] = ' ';
            read = end + 1;
        } else {
            text[write++] = text[read++];
        }
    }
    while (read < text.size()) text[write++] = text[read++];
    text.resize(write);
}

// Pass 2: entity references.
void decode_entities(std::string& text) {
    const std::size_t last_semicolon = text.rfind(';');
    // Bytes before the first '&' stay where they are.
    std::size_t read = std::min(text.find('&'), text.size());
    std::size_t write = read;
    while (read < text.size()) {
        if (text[read] != '&') {
            text[write++] = text[read++];
            continue;
        }
        // No ';' anywhere after this '&': nothing further can be a reference.
        if (last_semicolon == npos || last_semicolon <= read)
            break;

        if (read + 1 < text.size() && text[read + 1] == '#') {
            long value = parse_leading_long(std::string_view(text).substr(read + 2));
            if (value > 0) {
                std::size_t length = canonical_numeric_length(text, read);
                // Beyond the int range no "%03i" printing can produce the text.
                if (length == 0 || value > INT_MAX) {
                    text[write++] = text[read++];  // "&#65;": the '&' stays as written
                    continue;
                }
                unsigned char code = static_cast<unsigned char>(value & 0xFF);
                // The decoded byte takes the last place of the reference and is
                // read again from there: a reference that decodes to '&' can
                // start another reference.
                read += length - 1;
                text[read] = code == 0 ? ENTITY_SUBSTITUTE : static_cast<char>(code);
                continue;
            }
            // 0 or less: not a character; handled like an unknown name below.
        }

        std::size_t semicolon = text.find(';', read + 1);
        std::string_view name(text.data() + read + 1, semicolon - read - 1);
        if (const Entity* e = lookup_named(name))
            text[write++] = static_cast<char>(e->code);
        read = semicolon + 1;  // an unknown reference is dropped, ';' included
    }
    while (read < text.size()) text[write++] = text[read++];
    text.resize(write);
}

bool is_trim_char(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

}  // namespace

std::size_t find_tag_end(std::string_view text, std::size_t from, char wanted) {
    std::size_t i = from;
    while (i < text.size()) {
        char c = text[i];
        if (c == wanted)
            return i;
        if (c == '"' || c == '\'') {
            ++i;
            while (i < text.size() && text[i] != c && text[i] != '\r' && text[i] != '\n') ++i;
            if (i >= text.size())
                return npos;  // the run never ended
        }
        ++i;  // also passes over the character that ended a quoted run
    }
    return npos;
}

void decode_html_text(std::string& text) {
    remove_tags(text);
    decode_entities(text);
}

void normalise_spaces(std::string& text) {
    // Addresses seldom hold a space or line break: everything before the
    // first byte that could be one stays as it is, so the rewrite starts there.
    std::size_t read = 0;
    while (read < text.size() && static_cast<unsigned char>(text[read]) > ' ') ++read;
    std::size_t write = read;
    auto as_space = [](char c) { return c == '\n' || c == '\t' || c == '\r' ? ' ' : c; };
    while (read < text.size()) {
        char c = as_space(text[read]);
        if (c == ' ' && read + 1 < text.size() && as_space(text[read + 1]) == ' ') {
            text[write++] = ' ';
            read += 2;
        } else {
            text[write++] = c;
            ++read;
        }
    }
    text.resize(write);
}

std::string_view trimmed_right(std::string_view text) {
    while (!text.empty() && is_trim_char(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trimmed_text(std::string_view text) {
    text = trimmed_right(text);
    while (!text.empty() && is_trim_char(text.front())) text.remove_prefix(1);
    return text;
}

void trim_right(std::string& text) {
    text.resize(trimmed_right(text).size());
}

void trim_text(std::string& text) {
    trim_right(text);
    const std::size_t start = text.size() - trimmed_text(text).size();
    text.erase(0, start);
}

void escape_percent(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        if (c == '%')
            out.push_back('%');
    }
    text = std::move(out);
}

}  // namespace snaphound
