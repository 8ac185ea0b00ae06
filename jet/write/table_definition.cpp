/*
 * Lays out a table's definition page from its RowLayout and the definitions of its written
 * indexes, at the offsets the format gives. The size function and the writer walk the same
 * sequence: fixed header, index header, one record a column, the column names, the index sections
 * and a closing marker. The writer takes its length field from the size function, so a change to
 * one needs the same change in the other. The definition has to fit in the page passed in.
 */
#include "table_definition.h"

#include <algorithm>

namespace jet {

namespace {

// Ends the list of variable columns with usage maps of their own (none here).
constexpr std::uint16_t kEndOfList = 0xFFFF;

// Expects a zeroed record, since fields that do not apply to the column's type, such as the
// precision of a Text column, are not written. An offset of 0 in format.column means that the
// format has no such field; writing there would overwrite the start of the record.
void writeColumn(std::uint8_t* out, const Format& format, const ColumnLayout& column, std::uint16_t number,
                 const TextStore& text) {
    const auto& at = format.column;
    const auto type = column.spec.type;
    const bool isText = type == ColumnType::Text || type == ColumnType::Memo;
    out[at.type] = static_cast<std::uint8_t>(type);
    writeLE<std::uint16_t>(&out[at.number], number);
    writeLE<std::uint16_t>(&out[at.variableIndex], column.fixed ? 0 : column.variableIndex);
    writeLE<std::uint16_t>(&out[at.rowNumber], number);
    if (isText) {
        writeLE<std::uint16_t>(&out[at.sortOrder], column::kGeneralSortOrder);
        if (at.codePage != 0)
            writeLE<std::uint16_t>(&out[at.codePage], text.codePageNumber());
    }
    if (type == ColumnType::Numeric) {
        out[at.precision] = column.spec.precision;
        out[at.scale] = column.spec.scale;
    }
    out[at.flags] =
        static_cast<std::uint8_t>(column::kFlagNullable | (column.fixed ? column::kFlagFixed : 0));
    // The condition covers the whole of isText && text.compressed(), so a Long column gets 0 even
    // in a store that compresses.
    if (at.miscFlags != 0)
        out[at.miscFlags] = isText && text.compressed() ? column::kMiscCompressedUnicode : 0;
    writeLE<std::uint16_t>(&out[at.fixedOffset], column.fixed ? column.fixedOffset : 0);
    writeLE<std::uint16_t>(&out[at.length], column.length);
}

// Little-endian in exactly size bytes: 300 (0x012C) in two bytes becomes 2C 01. Higher bytes are
// dropped, so the value has to fit the field.
void writeUnsigned(std::uint8_t* out, std::size_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::size_t tableDefinitionSize(const RowLayout& layout, const std::vector<IndexSpec>& indexes) {
    const Format& format = *layout.format;
    std::size_t size = format.tdef.realIndexStart + indexHeaderSize(format, indexes.size()) +
                       layout.columns.size() * (format.column.size + format.tdef.nameLengthSize);
    // Names are measured after encoding, uncompressed, just as they are written: a five-letter
    // name takes 10 bytes in Unicode and 5 in a code page.
    for (const auto& column : layout.columns)
        size += layout.text.encode(column.spec.name, false).size();
    return size + indexSectionsSize(layout, indexes) + sizeof kEndOfList;
}

// Copies the row count and map pointers as they stand, so call it once all rows are placed and the
// usage maps are stored.
void writeTableDefinition(std::span<std::uint8_t> page, const TableDefinition& table) {
    const RowLayout& layout = *table.layout;
    const Format& format = *layout.format;
    const auto& at = format.tdef;
    std::vector<IndexSpec> indexSpecs;
    for (const auto& index : table.indexes)
        indexSpecs.push_back(index.index->spec);
    const auto size = tableDefinitionSize(layout, indexSpecs);
    const auto columnCount = static_cast<std::uint16_t>(layout.columns.size());
    // Clears what the page held before; writeColumn relies on the fields it skips reading as 0.
    std::fill(page.begin(), page.end(), std::uint8_t(0));
    page[tdef::kType] = static_cast<std::uint8_t>(PageType::TableDefinition);
    page[tdef::kUnknown1] = 0x01;
    if (at.pageMark)
        std::copy(at.pageMark, at.pageMark + 2, page.begin() + tdef::kFreeSpace);
    else
        writeLE<std::uint16_t>(&page[tdef::kFreeSpace], static_cast<std::uint16_t>(page.size() - size - 8));
    writeLE<std::uint32_t>(&page[tdef::kLength], static_cast<std::uint32_t>(size));
    writeLE<std::uint32_t>(&page[at.rowCount], table.rowCount);
    page[at.tableType] = table.system ? tdef::kSystemTable : tdef::kUserTable;
    writeLE<std::uint16_t>(&page[at.maxColumns], columnCount);
    writeLE<std::uint16_t>(&page[at.variableColumnCount], layout.variableCount);
    writeLE<std::uint16_t>(&page[at.columnCount], columnCount);
    const auto indexCount = static_cast<std::uint32_t>(table.indexes.size());
    // Each index definition counts once as a logical and once as a real index, so both fields get
    // the same number.
    writeLE<std::uint32_t>(&page[at.logicalIndexCount], indexCount);
    writeLE<std::uint32_t>(&page[at.realIndexCount], indexCount);
    writeLE<std::uint32_t>(&page[at.usedPagesMap], table.usedPagesMap);
    writeLE<std::uint32_t>(&page[at.freePagesMap], table.freePagesMap);

    writeIndexHeader(&page[at.realIndexStart], format, table.indexes);
    std::size_t offset = at.realIndexStart + indexHeaderSize(format, indexCount);
    for (std::uint16_t i = 0; i < columnCount; ++i, offset += format.column.size)
        writeColumn(&page[offset], format, layout.columns[i], i, layout.text);
    // The names come in a second pass, after all the column records and in the same order, so
    // position alone ties a name to its record. The prefix counts bytes, not characters: "Id" in
    // Unicode has the length 4.
    for (const auto& column : layout.columns) {
        const auto name = layout.text.encode(column.spec.name, false);
        writeUnsigned(&page[offset], name.size(), at.nameLengthSize);
        offset += at.nameLengthSize;
        std::copy(name.begin(), name.end(), page.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += name.size();
    }
    offset += writeIndexSections(&page[offset], layout, table.indexes);
    writeLE<std::uint16_t>(&page[offset], kEndOfList);
}

} // namespace jet
