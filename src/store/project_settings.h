#pragma once
// The current project's address, query and hunt options (kept in the project header).

#include <string>

namespace snaphound {

struct ProjectSettings {
    std::string url;        // start address
    std::string keywords;   // stored query, comma form
    std::string directory;  // download directory; non-empty always ends with '/'
    int uselib = 1;
    int updatelib = 1;
    int search = 1;
    int pic = 1;
    int movie = 1;
    int limit = 0;
    int verify = 0;
    int maxx = 300;  // minimum picture width, 0-9999
    int maxy = 300;  // minimum picture height, 0-9999
    int recurse = 1;
    int download = 0;
    int overwrite = 1;
    int skip = 1;
};

}  // namespace snaphound
