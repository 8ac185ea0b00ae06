#pragma once

// Barcodes and names as the server sources put them into their statements.

#include <QString>

namespace platform {

// Sign and digits only: the barcodes a number key column takes, as in an Access file.
bool isWholeNumberText(const QString& text);

// An identifier in the server's quotes (" or `), a quote inside it doubled.
QString quoteServerIdentifier(char16_t quote, const QString& name);

} // namespace platform
