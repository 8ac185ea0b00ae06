/*
 * Reads a file within a size limit, detects its encoding from the whole content and decodes it,
 * keeping the encoding for callers that need it.
 */
#include "codepagefile.h"

#include "regularfile.h"

namespace platform {

std::optional<DecodedFile> readDecodedFile(const QString& path, qint64 maxBytes) {
    const std::optional<QByteArray> bytes = readRegularFile(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    DecodedFile decoded;
    decoded.encoding = detectEncoding(*bytes);
    decoded.text = decodeText(*bytes, decoded.encoding);
    return decoded;
}

} // namespace platform
