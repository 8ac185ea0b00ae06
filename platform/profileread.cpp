/*
 * Looks up one profile value and delivers it as NUL-ended UTF-8 in the caller's buffer. The file
 * is decoded anew on each call, the key is located in the text, and the value is taken from that
 * place. Found values and the default both leave through copyOut, so both are cut to size alike.
 */
#include "codepage.h"
#include "codepagefile.h"
#include "profile.h"
#include "profileformat.h"

#include <cstring>

namespace platform {

namespace {

// The value as this system's byte string, cut without splitting a character, NUL-ended.
std::uint32_t copyOut(const QString& value, char* buffer, std::uint32_t size) {
    const QByteArray bytes = value.toUtf8();
    // One byte stays reserved for the NUL, so size must be at least 1: a size of 255 allows 254
    // bytes.
    const qsizetype count = utf8PrefixLength(bytes, static_cast<qsizetype>(size) - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return static_cast<std::uint32_t>(count);
}

} // namespace

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                       char* buffer, std::uint32_t size, const char* file) {
    if (buffer == nullptr || size == 0)
        return 0;
    const QString fallback = QString::fromUtf8(defaultValue != nullptr ? defaultValue : "");
    if (section == nullptr || key == nullptr || file == nullptr)
        return copyOut(fallback, buffer, size);

    const std::optional<DecodedFile> decoded = readDecodedFile(QString::fromUtf8(file));
    if (!decoded)
        return copyOut(fallback, buffer, size);
    const ProfileLocation where =
        locateProfileValue(decoded->text, QString::fromUtf8(section), QString::fromUtf8(key));
    // A key that is present with an empty value gives the empty value, not the default.
    if (!where.keyFound)
        return copyOut(fallback, buffer, size);
    return copyOut(profileValue(decoded->text, where.key).toString(), buffer, size);
}

} // namespace platform
