/*
 * Finds the encoding of the bytes, refuses text that mixes encodings with the line of the first
 * bad byte, and otherwise decodes the whole.
 */
#include "csv_text.h"

#include "codepage.h"

namespace {

// The line, from 1, that the byte at offset lies on.
qsizetype lineAt(QByteArrayView bytes, qsizetype offset) {
    return bytes.first(offset).count('\n') + 1;
}

bool hasNonAscii(QByteArrayView bytes) {
    // Where char is signed, a byte such as 0xC3 is negative and would not count as 0x80 or more
    // without the cast.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

CsvText decodeCsvText(const QByteArray& bytes) {
    const platform::TextEncoding encoding = platform::detectEncoding(bytes);
    const QByteArrayView mark = platform::byteOrderMark(encoding);
    const QByteArrayView body = QByteArrayView(bytes).sliced(bytes.startsWith(mark) ? mark.size() : 0);
    const qsizetype valid = platform::utf8PrefixLength(body, body.size());
    if (encoding == platform::TextEncoding::Utf8WithBom && valid < body.size())
        return {{},
                QStringLiteral("%1. satır: UTF-8 olmayan bir bayt var, oysa dosya UTF-8'in bayt sırası işaretiyle "
                               "başlıyor; dosyayı yeniden CSV UTF-8 olarak kaydedin")
                    .arg(lineAt(body, valid))};
    if (encoding == platform::TextEncoding::Windows1254 && hasNonAscii(body.first(valid)))
        return {{},
                QStringLiteral("%1. satır: UTF-8 olmayan bir bayt var, oysa önceki satırlar UTF-8; dosyayı "
                               "tek bir kodlamayla, CSV UTF-8 olarak yeniden kaydedin")
                    .arg(lineAt(body, valid))};
    return {platform::decodeText(bytes, encoding), {}};
}
