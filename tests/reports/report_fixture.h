#pragma once
// A small project for the report tests: a header closed by "BODY=" and
// hand-made link lines, one or more for every report category.

#include <cstdio>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace snaphound::testing {

struct FixtureLine {
    const char* title;
    const char* url;
    int kind;
    int status;
    int width;
    int height;
    const char* source;
};

// One link line in the stored layout.
inline std::string link_line_text(const FixtureLine& l) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%-50.50s<1>%s<2>%5i<3>%5i<4>%5i<5>%5i<6>%s\n", l.title,
                  l.url, l.kind, l.status, l.width, l.height, l.source);
    return buffer;
}

inline std::string project_text(const std::vector<FixtureLine>& lines,
                                const std::string& extra_body = std::string()) {
    std::string text = "URL=http://127.0.0.1/\nKEYWORDS=beach\nBODY=\n";
    for (const FixtureLine& l : lines) text += link_line_text(l);
    return text + extra_body;
}

// kind: page 4, picture 0x1008 (4104), verified picture 0x1048 (4168), movie
// 0x2008 (8200), reserved 0x800. status: visited 4, bad 8, not found 16,
// unrelated 128, saved 0x2000 (8192).
inline const std::vector<FixtureLine>& golden_lines() {
    static const std::vector<FixtureLine> lines = {
        {"Red Car", "http://127.0.0.1/cars/red.jpg", 4168, 8192, 640, 480,
         "http://127.0.0.1/cars/"},
        {"Sunset over the bay", "http://127.0.0.1/beach/sunset.jpg", 4168, 0, 1024, 768,
         "http://127.0.0.1/beach/"},
        {"Harbour lights at dusk seen from the old pier", "http://127.0.0.1/p/h.jpg", 4104, 0, 640,
         0, "http://127.0.0.1/p/"},
        {"~Unknown~", "http://127.0.0.1/beach/holiday-beach-01.jpg", 4104, 0, 640, 480,
         "http://127.0.0.1/beach/"},
        {"Sunsets", "http://127.0.0.1/s/sunsets.jpg", 4104, 0, 800, 600, "http://127.0.0.1/s/"},
        {"Surf movie", "http://127.0.0.1/m/surf.mpg", 8200, 0, 0, 0, "http://127.0.0.1/m/"},
        {"Cookie recipes", "http://127.0.0.1/food.html", 4, 4 | 128, 0, 0, "http://127.0.0.1/"},
        {"Gone", "http://127.0.0.1/gone.html", 4, 4 | 8 | 16, 0, 0, "http://127.0.0.1/"},
        {"Beach home", "http://127.0.0.1/", 4 | 16, 4, 0, 0, "******"},
        {"", "http://127.0.0.1/beach/more/and/more/photos-of-the-seaside-in-summer.html", 4, 0, 0,
         0, "http://127.0.0.1/"},
        {"Hidden beach", "http://127.0.0.1/hidden.html", 4 | 0x800, 4, 0, 0, "http://127.0.0.1/"},
        {"Reserved beach picture", "http://127.0.0.1/beach/r.jpg", 4104 | 0x800, 0, 640, 480,
         "http://127.0.0.1/"},
        {"<script>alert(\"x\")</script>", "http://127.0.0.1/x.html?a=1&b=2", 4, 4, 0, 0,
         "http://127.0.0.1/"},
    };
    return lines;
}

// A malformed line (no markers) and a cut-off line (markers out of order),
// which every report skips.
inline const char* golden_extra_body() {
    return "not a link line\n"
           "Broken beach<2>http://127.0.0.1/b.jpg<1> 4104<3>    0<4>  640<5>  480<6>******\n";
}

inline std::string golden_path(const std::string& name) {
    return std::string(SNAPHOUND_SOURCE_DIR) + "/tests/reports/golden/" + name;
}

}  // namespace snaphound::testing
