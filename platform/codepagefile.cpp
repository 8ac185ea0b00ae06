/*
 * Loads a file whole, then detects the encoding and decodes from the same bytes.
 */
#include "codepagefile.h"

#include <QFile>

namespace platform {

std::optional<DecodedFile> readDecodedFile(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A failed read can still return bytes, so only the error state tells.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    DecodedFile decoded;
    decoded.encoding = detectEncoding(bytes);
    decoded.text = decodeText(bytes, decoded.encoding);
    return decoded;
}

} // namespace platform
