/*
 * Helpers that build link records, link lines and whole project files for the store tests, and
 * parse a project's link lines back. StoreTest gives each test a temporary directory, a recording
 * UI and an AppState bound to it.
 */
#pragma once
// Small hand-made projects for the store tests.

#include <cstdint>
#include <string>
#include <vector>

#include "links/link_line.h"
#include "links/link_record.h"
#include "shell/app_state.h"
#include "store/project_file.h"
#include "support/test_support.h"

namespace snaphound::testing {

inline LinkRecord link_of(const std::string& url, std::uint32_t kind, std::uint32_t status,
                          int width = 0, int height = 0) {
    LinkRecord r;
    // Every record gets a title derived from its address and the same source page, so tests can
    // check that the source survives a rewrite.
    r.title = "T " + url;
    r.url = url;
    r.kind = kind;
    r.status = status;
    r.width = width;
    r.height = height;
    r.source = "http://127.0.0.1/src.html";
    return r;
}

// One link line for link_of's record.
inline std::string line_of(const std::string& url, std::uint32_t kind, std::uint32_t status,
                           int width = 0, int height = 0) {
    return format_link_line(link_of(url, kind, status, width, height));
}

inline std::string body_of(const std::vector<std::string>& lines) {
    std::string body;
    for (const std::string& line : lines) body += line;
    return body;
}

// Writes a project file with a header for `settings` and the given body.
inline void write_project(const std::string& path, const ProjectSettings& settings,
                          const std::string& body) {
    write_file(path, format_project_header(settings) + body);
}

// The parsed link lines of a file's body.
inline std::vector<LinkRecord> links_in(const std::string& path) {
    const std::string text = read_file(path);
    std::vector<LinkRecord> links;
    // The link body starts just after the 6-character "BODY=\n" marker. If the marker is missing,
    // nothing is parsed.
    std::size_t at = text.find("BODY=\n");
    at = at == std::string::npos ? text.size() : at + 6;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A final line without a newline is still offered to the parser.
        if (end == std::string::npos)
            end = text.size();
        LinkRecord r;
        // Lines that parse_link_line rejects, such as truncated entries, are skipped rather than
        // failing the read.
        if (parse_link_line(text.substr(at, end - at), r))
            links.push_back(std::move(r));
        at = end + 1;
    }
    return links;
}

class StoreTest : public TempDirTest {
protected:
    RecordingUi ui;
    AppState app{ui};
};

}  // namespace snaphound::testing
