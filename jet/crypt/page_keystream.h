#pragma once

// An encoded page's keystream depends only on the database key and the page number, not on the
// page's bytes. The reader decodes the same few pages at every look-up (the catalog's, the table's
// definition, the index's upper levels), so the keystreams of the pages decoded last are kept, in
// a bounded store shared by the process: decoding such a page again is one XOR instead of RC4's
// key schedule and 4 096 steps.

#include <cstdint>
#include <span>

namespace jet {

// Decodes one page as applyPageCipher() does, with a kept keystream where there is one.
void applyPageCipherKept(std::span<std::uint8_t> page, std::uint32_t databaseKey, std::uint32_t pageNumber);

} // namespace jet
