#pragma once

// A whole text file, decoded by what its bytes are (see codepage.h).

#include "codepage.h"

#include <QString>
#include <optional>

namespace platform {

struct DecodedFile {
    TextEncoding encoding = TextEncoding::Utf8;
    QString text;
};

// nullopt when the file is missing or cannot be read.
std::optional<DecodedFile> readDecodedFile(const QString& path);

} // namespace platform
