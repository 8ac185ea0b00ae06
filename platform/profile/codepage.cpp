/*
 * Tells a text file's encoding from its bytes and converts between those bytes and QString.
 * detectEncoding comes first, and its result steers decodeText and later encodeText, so that a
 * rewritten file keeps its encoding. The mark is dropped on decoding and not put back by
 * encodeText: whoever writes a whole file must add byteOrderMark itself.
 */
#include "codepage.h"

#include <QtEndian>

namespace platform {

namespace {

// Arrays rather than string literals, so that sizeof counts the mark alone, without a NUL.
constexpr char utf8Bom[] = {'\xEF', '\xBB', '\xBF'};
constexpr char utf16LeBom[] = {'\xFF', '\xFE'};

} // namespace

QByteArrayView byteOrderMark(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8WithBom:
        return QByteArrayView(utf8Bom, sizeof utf8Bom);
    case TextEncoding::Utf16LeWithBom:
        return QByteArrayView(utf16LeBom, sizeof utf16LeBom);
    case TextEncoding::Utf8:
    case TextEncoding::Windows1254:
        break;
    }
    return {};
}

TextEncoding detectEncoding(QByteArrayView bytes) {
    // Marks are tested before the content: FF FE is not valid UTF-8 and would pass for
    // Windows-1254, and EF BB BF is valid UTF-8 and would stay in the text as a character.
    if (bytes.startsWith(byteOrderMark(TextEncoding::Utf16LeWithBom)))
        return TextEncoding::Utf16LeWithBom;
    if (bytes.startsWith(byteOrderMark(TextEncoding::Utf8WithBom)))
        return TextEncoding::Utf8WithBom;
    // Empty content is valid UTF-8, so an empty file counts as Utf8.
    return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1254;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding) {
    const QByteArrayView mark = byteOrderMark(encoding);
    // For the encodings without a mark the view is empty and nothing is removed.
    if (bytes.startsWith(mark))
        bytes = bytes.sliced(mark.size());
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
        return QString::fromUtf8(bytes);
    case TextEncoding::Windows1254: {
        QString text(bytes.size(), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char b : bytes)
            *out++ = windows1254ToUnicode(b);
        return text;
    }
    case TextEncoding::Utf16LeWithBom: {
        // Code units are copied as they are, unpaired surrogates included; an odd last byte is lost.
        QString text(bytes.size() / 2, Qt::Uninitialized);
        QChar* out = text.data();
        // The low byte comes first: 31 01 gives U+0131.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            *out++ = QChar(qFromLittleEndian<quint16>(bytes.data() + i));
        return text;
    }
    }
    return {};
}

QByteArray encodeText(QStringView text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
        return text.toUtf8();
    case TextEncoding::Windows1254: {
        // One byte for each UTF-16 unit, so a surrogate pair takes two bytes.
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char* out = bytes.data();
        for (const QChar c : text)
            *out++ = unicodeToWindows1254(c);
        return bytes;
    }
    case TextEncoding::Utf16LeWithBom: {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        char* out = bytes.data();
        for (const QChar c : text) {
            qToLittleEndian<quint16>(c.unicode(), out);
            out += 2;
        }
        return bytes;
    }
    }
    return {};
}

} // namespace platform
