#pragma once
// Texts between the core's byte strings and Qt's strings. The core keeps
// bytes as they came; what the user types goes in as UTF-8 (the encoding of
// Linux file names), and bytes that are not UTF-8 (ISO 8859-1 page titles)
// are shown as Latin-1 rather than as replacement characters.

#include <QString>

#include <string>

namespace snaphound {

QString to_qt(const std::string& text);
std::string from_qt(const QString& text);

}  // namespace snaphound
