#pragma once

// The schemes behind office_encryption.h, each in its own file.

#include "office_encryption.h"
#include "office_primitives.h"

namespace jet::office {

// Agile encryption (version 4.4); info from its version field on.
Description describeAgile(View info);
Opened openAgile(View info, std::uint32_t databaseKey, View password, std::stop_token stop);

// RC4 CryptoAPI and the non-standard provider's AES (versions 2.2, 3.2, 4.2).
Description describeCryptoApi(View info);
Opened openCryptoApi(View info, std::uint32_t databaseKey, View password);

inline Opened failed(Status status, std::string detail) {
    return Opened{status, std::move(detail), nullptr, {}};
}

} // namespace jet::office
