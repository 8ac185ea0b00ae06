#pragma once

// A whole text file, decoded by what its bytes are (see codepage.h).

#include "codepage.h"

#include <QString>
#include <limits>
#include <optional>

namespace platform {

struct DecodedFile {
    TextEncoding encoding = TextEncoding::Utf8;
    QString text;
};

// nullopt when the file is missing, is not a regular file (it is never waited on), cannot be
// read or holds more than maxBytes bytes.
std::optional<DecodedFile> readDecodedFile(const QString& path,
                                           qint64 maxBytes = std::numeric_limits<qint64>::max() - 1);

} // namespace platform
