// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_platform/text_codec.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace velmora {
namespace {
constexpr const char* kCodePage = "windows-1251";
}

QString fromCp1251(std::string_view bytes) {
    QStringDecoder decode(kCodePage);
    return decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string toCp1251(const QString& text) {
    QStringEncoder encode(kCodePage);
    const QByteArray bytes = encode(text);
    // A '\x1A' in the input text also becomes '?', since after encoding it cannot be told from a
    // substitution.
    std::string out(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The converter substitutes the control character SUB for what the code page lacks.
    for (char& c : out)
        if (c == '\x1A') c = '?';
    return out;
}

// Decodes the Windows-1251 bytes into a QString, then toStdString gives UTF-8.
std::string cp1251ToUtf8(std::string_view bytes) { return fromCp1251(bytes).toStdString(); }

// Invalid UTF-8 decodes to replacement characters, which Windows-1251 lacks, so they end as '?'.
std::string utf8ToCp1251(std::string_view utf8) {
    return toCp1251(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

} // namespace velmora
