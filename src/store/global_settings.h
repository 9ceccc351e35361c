#pragma once
// Program-wide settings, kept in "shound.ini" between runs.

#include <string>

namespace snaphound {

// The built-in exclude list: well-known advertising and tracking domains.
inline constexpr const char* DEFAULT_EXCLUDE_LIST =
    "doubleclick.net,googlesyndication.com,google-analytics.com,scorecardresearch.com,adnxs.com";

struct GlobalSettings {
    int packcount = 10;  // Hounds in use, 1-20
    std::string browser;
    std::string project;  // empty: "default.hnt"
    std::string proxy;    // empty: direct connections
    int port = 8080;
    int timeout = 4000;  // period of the time-out tick, milliseconds
    std::string lastfind;
    int sort = 1;
    int lastwarn = 0;
    int version = 0;
    int upgrade = 0;
    int upgradenew = 0;
    int news = 0;
    int next = 1;    // 1-99, replaces "$COUNT" in report snippets
    int modrep = 1;  // reports are out of date
    std::string exclude = DEFAULT_EXCLUDE_LIST;
    int open_in_new_window = 0;  // not stored in the file

    // Vendor service addresses. There is no vendor server: empty means the
    // scheduler never hands out that fetch.
    std::string vendor_message_url;
    std::string vendor_index_url;
};

}  // namespace snaphound
