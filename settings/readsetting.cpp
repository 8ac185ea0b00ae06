#include "ayarlarkayit.h"
#include "profile.h"

#include <QByteArray>

namespace ayarlarkayit {

QString ReadSetting(const QString& section, const QString& key, const QString& file) {
    // A fresh buffer of 255 characters' room, all NULs, for every call; the count, not the NULs,
    // decides the result.
    constexpr std::uint32_t bufferSize = 255;
    QByteArray buffer(platform::profileBufferBytes(bufferSize), '\0');
    const std::uint32_t count =
        platform::GetPrivateProfileStringA(section.toUtf8().constData(), key.toUtf8().constData(), "",
                                           buffer.data(), bufferSize, file.toUtf8().constData());
    return QString::fromUtf8(buffer.constData(), static_cast<qsizetype>(count));
}

} // namespace ayarlarkayit
