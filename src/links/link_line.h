#pragma once
// The fixed-width text form of a link:
// "%-50.50s<1>%s<2>%5i<3>%5i<4>%5i<5>%5i<6>%s\n".

#include <string>
#include <string_view>

#include "links/link_record.h"

namespace snaphound {

// Fills title, url, kind, status, width, height and source of `out` from one
// line (other fields untouched). False when any marker is missing: such a
// line (header line, fragment) is skipped by every reader.
bool parse_link_line(std::string_view line, LinkRecord& out);

// The line for a record, LF included; an empty source is written as is.
// Every line reads back as the fields it was made from: the four numbers
// always take exactly five characters (flag words keep their low 16 bits,
// width and height are held to 0-99999); CR and LF never appear inside a
// field (in the title they become spaces, in url and source "%0D" and "%0A");
// a "<1>" inside the title becomes "(1)" and a "<2>" inside the url "%3C2>".
// Texts end at their first NUL.
std::string format_link_line(const LinkRecord& record);

}  // namespace snaphound
