#pragma once
// Link lines for the tests: laid out by hand, independently of the
// production formatter, and read back from a project file.

#include <string>
#include <utility>
#include <vector>

#include "links/link_line.h"
#include "links/link_record.h"
#include "support/files.h"
#include "support/line_reader.h"

namespace snaphound::testing {

// The title filled to 50 columns, each number right-aligned in 5.
inline std::string hand_made_link_line(std::string title, const std::string& url, int kind,
                                       int status, int width, int height,
                                       const std::string& source) {
    title.resize(50, ' ');
    auto field = [](int v) {
        std::string n = std::to_string(v);
        return std::string(5 - n.size(), ' ') + n;
    };
    return title + "<1>" + url + "<2>" + field(kind) + "<3>" + field(status) + "<4>" +
           field(width) + "<5>" + field(height) + "<6>" + source + "\n";
}

// Every link line of the file at `path`, as a reader walking it line by
// line sees them.
inline std::vector<LinkRecord> link_lines(const std::string& path) {
    std::vector<LinkRecord> records;
    FileHandle file = open_file(path, "rb");
    std::string line;
    while (read_line(file.get(), line)) {
        LinkRecord r;
        if (parse_link_line(line, r))
            records.push_back(std::move(r));
    }
    return records;
}

}  // namespace snaphound::testing
