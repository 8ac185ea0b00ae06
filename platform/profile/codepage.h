#pragma once

// Text files of the shops' PCs: profile files and list files. They come as UTF-8 (this system's
// own "ANSI" encoding), as the Turkish Windows code page 1254 from hand-edited files, or as
// UTF-16LE with a byte-order mark from newer Windows editors. Reading and rewriting such a file
// must give back every byte of it that was not changed.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

enum class TextEncoding {
    Utf8,           // also every pure ASCII file
    Utf8WithBom,    // EF BB BF, then UTF-8
    Windows1254,    // bytes that are not valid UTF-8
    Utf16LeWithBom, // FF FE, then UTF-16 little endian
};

// The encoding of a file's whole content. A UTF-8 mark wins even over broken UTF-8 after it.
TextEncoding detectEncoding(QByteArrayView bytes);

// The content without its byte-order mark. Both ways are lossless for Windows1254 and UTF-16LE
// and for valid UTF-8.
QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// Text in the encoding, without a byte-order mark. Characters that Windows-1254 lacks become '?',
// the code page's default character.
QByteArray encodeText(QStringView text, TextEncoding encoding);

// What a file in the encoding starts with; empty for the encodings without a mark.
QByteArrayView byteOrderMark(TextEncoding encoding);

// Windows-1254 both ways, one byte a character. Bytes the code page leaves undefined map to the
// C1 control with the same number, so that any byte survives a round trip.
QChar windows1254ToUnicode(char byte);
// '?' when the code page has no such character.
char unicodeToWindows1254(QChar c);

// Whether the bytes are UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut off at the end.
bool isValidUtf8(QByteArrayView bytes);

// The longest prefix of valid UTF-8 of at most maxBytes bytes that does not split a character.
qsizetype utf8PrefixLength(QByteArrayView bytes, qsizetype maxBytes);

} // namespace platform
