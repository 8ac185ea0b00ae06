/*
 * Looks up one profile value and copies it to the caller's buffer as UTF-8. The file is read and
 * decoded anew at each call, the key is located in the text, and the value is cut by the units of
 * the file's encoding. Whatever prevents finding the key leads to the default, which takes the
 * same way out through copyOut.
 */
#include "codepage.h"
#include "codepagefile.h"
#include "profile.h"
#include "profileformat.h"

#include <cstring>

namespace platform {

namespace {

// The longest start of the value that the file's encoding holds in at most units units, as
// this system's byte string.
QByteArray cutToUnits(QStringView value, TextEncoding encoding, qsizetype units) {
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom: {
        const QByteArray bytes = value.toUtf8();
        // The cut moves back to a character boundary: "aé" is 61 C3 A9, and with 2 units only "a"
        // stays.
        return bytes.left(utf8PrefixLength(bytes, units));
    }
    case TextEncoding::Windows1254:
        return value.left(units).toUtf8(); // one character a byte
    case TextEncoding::Utf16LeWithBom: {
        qsizetype end = 0;
        for (qsizetype characters = 0; characters < units && end < value.size(); ++characters) {
            // A surrogate pair counts as one character and is kept whole.
            const bool pair =
                value[end].isHighSurrogate() && end + 1 < value.size() && value[end + 1].isLowSurrogate();
            end += pair ? 2 : 1;
        }
        return value.left(end).toUtf8();
    }
    }
    return {};
}

// The value cut to size - 1 units, copied out NUL-ended; see profileBufferBytes for the room.
std::uint32_t copyOut(QStringView value, TextEncoding encoding, char* buffer, std::uint32_t size) {
    // With size 3 there are 2 units: "éé" from a Windows-1254 file stays whole and takes 4 bytes
    // plus the NUL, more than size but within the 9 of profileBufferBytes(3).
    const QByteArray bytes = cutToUnits(value, encoding, static_cast<qsizetype>(size) - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return static_cast<std::uint32_t>(bytes.size());
}

} // namespace

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                       char* buffer, std::uint32_t size, const char* file) {
    // Size 0 leaves no room even for the NUL, so nothing is written; size 1 gives an empty string.
    if (buffer == nullptr || size == 0)
        return 0;
    const QString fallback = QString::fromUtf8(defaultValue != nullptr ? defaultValue : "");
    const auto useDefault = [&] { return copyOut(fallback, TextEncoding::Utf8, buffer, size); };
    if (section == nullptr || key == nullptr || file == nullptr)
        return useDefault();

    const std::optional<DecodedFile> decoded = readDecodedFile(QString::fromUtf8(file), maxProfileFileBytes);
    if (!decoded)
        return useDefault();
    const ProfileLocation where =
        locateProfileValue(decoded->text, QString::fromUtf8(section), QString::fromUtf8(key));
    // Only a missing key gives the default; a key with nothing after '=' gives an empty string.
    if (!where.keyFound)
        return useDefault();
    // The location holds positions in decoded->text, so decoded must live until this copy is done.
    return copyOut(profileValue(decoded->text, where.key), decoded->encoding, buffer, size);
}

} // namespace platform
