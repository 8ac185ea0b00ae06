#include "shopquerysetting.h"

#include "profile.h"

#include <QByteArray>

namespace zolvek::lookup {

std::optional<QString> readShopQuery(const QString& settingsFile) {
    // One unit more than taken: a value that fills the buffer may have been cut.
    constexpr std::uint32_t units = maxShopQueryBytes + 2;
    QByteArray buffer(platform::profileBufferBytes(units), '\0');
    const std::uint32_t count = platform::GetPrivateProfileStringA("ayar", "sorgu", "", buffer.data(), units,
                                                                   settingsFile.toUtf8().constData());
    if (count > maxShopQueryBytes)
        return std::nullopt;
    return QString::fromUtf8(buffer.constData(), qsizetype(count));
}

} // namespace zolvek::lookup
