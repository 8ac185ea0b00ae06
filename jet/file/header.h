#pragma once

// The database definition page (page 0).

#include "bytes.h"
#include "error.h"
#include "format.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace jet {

struct Header {
    std::uint8_t version = kVersionJet4;
    std::uint16_t codePage = 0;
    std::uint32_t databaseKey = 0; // 0: pages are not encoded
    std::uint32_t sortOrder = 0x409;
    double creationDate = 0; // days since 1899-12-30
    std::u16string password; // empty: no password (always empty in .accdb files)
    // .accdb files with a non-zero database key: the Office encryption header (the bytes after
    // its 16-bit length at kOfficeEncryptionOffset). Empty otherwise.
    std::vector<std::uint8_t> encryptionInfo;
    // How the pages are encoded or encrypted, for a diagnosis; empty: in clear.
    std::string encryption;
};

// Unmasks and decodes page 0 of a Jet 3, Jet 4.0 or Access 2007-2019 file; fails with NotJet,
// NewerFormat, Truncated, or Damaged for an encryption header longer than its page.
std::variant<Header, Error> decodeHeader(Bytes page0);

// Writes header fields into a 4096-byte page 0 that already holds the fixed parts, then masks it.
void encodeHeader(std::span<std::uint8_t> page0, const Header& header);

// XORs the masked header area with the fixed keystream (its own inverse).
void applyHeaderMask(std::span<std::uint8_t> page0);

// Jet compares the database password exactly; a database without one opens with any password.
bool passwordMatches(const Header& header, const std::u16string& given);

} // namespace jet
