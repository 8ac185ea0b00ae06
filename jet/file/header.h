#pragma once

// The database definition page (page 0).

#include "bytes.h"
#include "error.h"
#include "format.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace jet {

struct Header {
    std::uint8_t version = kVersionJet4;
    std::uint16_t codePage = 0;
    std::uint32_t databaseKey = 0; // 0: pages are not encoded
    std::uint32_t sortOrder = 0x409;
    double creationDate = 0; // days since 1899-12-30
    std::u16string password; // empty: no password
};

// Unmasks and decodes page 0 of a Jet 3 or Jet 4.0 file; fails with NotJet or NewerFormat.
std::variant<Header, Error> decodeHeader(Bytes page0);

// Writes header fields into a 4096-byte page 0 that already holds the fixed parts, then masks it.
void encodeHeader(std::span<std::uint8_t> page0, const Header& header);

// XORs the masked header area with the fixed keystream (its own inverse).
void applyHeaderMask(std::span<std::uint8_t> page0);

// Jet compares the database password exactly; a database without one opens with any password.
bool passwordMatches(const Header& header, const std::u16string& given);

} // namespace jet
