#pragma once

// Edits pages of a database held in memory, to make damaged files and unusual row layouts from
// a file zolvek-mkdb wrote (not encoded). The layout is that of the file's version.

#include "jet/file/format.h"

#include <cstdint>
#include <vector>

namespace jettest {

using FileBytes = std::vector<std::uint8_t>;

// The layout of the file's version (Jet 4.0 for what is no Jet file).
const jet::Format& fileFormat(const FileBytes& file);

// Data pages of the table defined at definitionPage, in page order.
std::vector<std::uint32_t> dataPagesOf(const FileBytes& file, std::uint32_t definitionPage);
// Long-value data pages ("LVAL" in place of the table page).
std::vector<std::uint32_t> longValuePages(const FileBytes& file);

std::uint16_t rowCountOn(const FileBytes& file, std::uint32_t page);
// The row offset table entry of a row, flags included.
std::uint16_t rowEntry(const FileBytes& file, std::uint32_t page, std::uint16_t row);
void setRowEntry(FileBytes& file, std::uint32_t page, std::uint16_t row, std::uint16_t entry);
// Byte offset in the file where the row's bytes begin.
std::size_t rowStart(const FileBytes& file, std::uint32_t page, std::uint16_t row);

void put32(FileBytes& file, std::size_t at, std::uint32_t value);
std::uint32_t get32(const FileBytes& file, std::size_t at);
// A row pointer as Jet stores it: row in the low byte, page above.
constexpr std::uint32_t rowPointer(std::uint32_t page, std::uint16_t row) {
    return page << 8 | row;
}

} // namespace jettest
