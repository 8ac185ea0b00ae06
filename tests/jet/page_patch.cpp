/*
 * Finds and changes bytes in a database image by page and row number. Every position goes through
 * at(), which turns a page and an offset into an index in the whole file, with the page size taken
 * from the image's own version byte. Numbers are read and written low byte first. Indexes are used
 * as given, so callers must pass pages and rows that exist.
 */
#include "page_patch.h"

#include "jet/file/format.h"

namespace jettest {

// The size test comes first so a short image is not read past its end; the fallback keeps the
// returned reference valid for any input.
const jet::Format& fileFormat(const FileBytes& file) {
    const jet::Format* format =
        file.size() > jet::kVersionOffset ? jet::formatOf(file[jet::kVersionOffset]) : nullptr;
    return format ? *format : jet::kJet4Format;
}

namespace {

// Integer division leaves out a partial last page, so the page loops stay inside the image.
std::uint32_t pageCount(const FileBytes& file) {
    return static_cast<std::uint32_t>(file.size() / fileFormat(file).pageSize);
}

std::size_t at(const FileBytes& file, std::uint32_t page, std::size_t offset) {
    return std::size_t(page) * fileFormat(file).pageSize + offset;
}

// The bytes 34 12 give 0x1234.
std::uint16_t get16(const FileBytes& file, std::size_t offset) {
    return static_cast<std::uint16_t>(file[offset] | file[offset + 1] << 8);
}

} // namespace

std::uint32_t get32(const FileBytes& file, std::size_t offset) {
    return std::uint32_t(file[offset]) | std::uint32_t(file[offset + 1]) << 8 |
           std::uint32_t(file[offset + 2]) << 16 | std::uint32_t(file[offset + 3]) << 24;
}

void put32(FileBytes& file, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        file[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint32_t> dataPagesOf(const FileBytes& file, std::uint32_t definitionPage) {
    std::vector<std::uint32_t> out;
    // Page 0 holds the file header, so the search starts at page 1.
    for (std::uint32_t p = 1; p < pageCount(file); ++p) {
        if (file[at(file, p, 0)] == std::uint8_t(jet::PageType::Data) &&
            get32(file, at(file, p, jet::data_page::kTablePage)) == definitionPage)
            out.push_back(p);
    }
    return out;
}

std::vector<std::uint32_t> longValuePages(const FileBytes& file) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t p = 1; p < pageCount(file); ++p) {
        const std::size_t tag = at(file, p, jet::data_page::kTablePage);
        if (file[at(file, p, 0)] == std::uint8_t(jet::PageType::Data) && file[tag] == 'L' &&
            file[tag + 1] == 'V' && file[tag + 2] == 'A' && file[tag + 3] == 'L')
            out.push_back(p);
    }
    return out;
}

std::uint16_t rowCountOn(const FileBytes& file, std::uint32_t page) {
    return get16(file, at(file, page, fileFormat(file).dataPage.rowCount));
}

// Entries take two bytes each: row 3 lies 6 bytes after the start of the offset table.
std::uint16_t rowEntry(const FileBytes& file, std::uint32_t page, std::uint16_t row) {
    return get16(file, at(file, page, fileFormat(file).dataPage.rowOffsets + std::size_t(row) * 2));
}

void setRowEntry(FileBytes& file, std::uint32_t page, std::uint16_t row, std::uint16_t entry) {
    const std::size_t o = at(file, page, fileFormat(file).dataPage.rowOffsets + std::size_t(row) * 2);
    file[o] = static_cast<std::uint8_t>(entry);
    file[o + 1] = static_cast<std::uint8_t>(entry >> 8);
}

// The mask drops the flag bits of the entry, which would otherwise push the offset off the page.
std::size_t rowStart(const FileBytes& file, std::uint32_t page, std::uint16_t row) {
    return at(file, page, rowEntry(file, page, row) & jet::data_page::kRowOffsetMask);
}

} // namespace jettest
