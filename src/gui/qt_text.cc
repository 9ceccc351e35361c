/*
 * Converts core byte strings to QString as UTF-8, or byte for byte as Latin-1 when UTF-8 decoding
 * reports an error.
 */
#include "gui/qt_text.h"

#include <QStringDecoder>

namespace snaphound {

QString to_qt(const std::string& text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!utf8.hasError())
        return decoded;
    // Latin-1 maps every byte to one character, so nothing is replaced.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string from_qt(const QString& text) {
    return text.toStdString();
}

}  // namespace snaphound
