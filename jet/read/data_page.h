#pragma once

// The row offset table of a data page: where each row lies and how it is flagged.

#include "jet/file/bytes.h"
#include "jet/file/format.h"

#include <cstdint>
#include <optional>

namespace jet {

struct RowSlot {
    Bytes bytes;
    bool deleted = false;
    bool overflow = false; // bytes hold a row pointer to where the row really is
};

std::uint16_t rowCount(Bytes page, const Format& format);

// Row n of the page; nullopt when its offsets do not describe a range inside the page.
std::optional<RowSlot> rowSlot(Bytes page, const Format& format, std::uint16_t n);

// Whether the page is a data page of the table defined at definitionPage.
bool isDataPageOf(Bytes page, std::uint32_t definitionPage);

// Whether the page begins as every page Jet writes after page 0 does: a page type Jet uses and
// the byte 0x01 after it. A page that does not is no page at all (random bytes, a zeroed block).
bool isJetPage(Bytes page);

// The table definition page that a data page names; nullopt for a long-value page.
std::optional<std::uint32_t> dataPageOwner(Bytes page);

} // namespace jet
