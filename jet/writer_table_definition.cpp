/*
 * Writes a table's definition into one page: a fixed header, index headers, column entries, column
 * names, index sections and an end marker. The size calculation adds up the same parts, so a
 * change to what is written has to be made in both. Callers need that size beforehand, because the
 * writing itself does not check that the definition fits.
 */
#include "writer_table_definition.h"

#include <algorithm>

namespace jet {

namespace {

// Ends the list of variable columns with usage maps of their own (none here).
constexpr std::uint16_t kEndOfList = 0xFFFF;

// Fills one column entry on a page already cleared, so fields skipped here, such as precision for
// a type other than Numeric, stay zero. A fixed column has an offset and no variable index; a
// variable one the reverse, with 0 in the unused field.
void writeColumn(std::uint8_t* out, const ColumnLayout& column, std::uint16_t number, bool compressText) {
    const auto type = column.spec.type;
    const bool text = type == ColumnType::Text || type == ColumnType::Memo;
    out[column::kType] = static_cast<std::uint8_t>(type);
    writeLE<std::uint16_t>(&out[column::kNumber], number);
    writeLE<std::uint16_t>(&out[column::kVariableIndex], column.fixed ? 0 : column.variableIndex);
    writeLE<std::uint16_t>(&out[column::kRowNumber], number);
    if (text)
        writeLE<std::uint16_t>(&out[column::kSortOrder], column::kGeneralSortOrder);
    if (type == ColumnType::Numeric) {
        out[column::kPrecision] = column.spec.precision;
        out[column::kScale] = column.spec.scale;
    }
    out[column::kFlags] =
        static_cast<std::uint8_t>(column::kFlagNullable | (column.fixed ? column::kFlagFixed : 0));
    out[column::kMiscFlags] = text && compressText ? column::kMiscCompressedUnicode : 0;
    writeLE<std::uint16_t>(&out[column::kFixedOffset], column.fixed ? column.fixedOffset : 0);
    writeLE<std::uint16_t>(&out[column::kLength], column.length);
}

} // namespace

std::size_t tableDefinitionSize(const RowLayout& layout, const std::vector<IndexSpec>& indexes) {
    std::size_t size = tdef::kRealIndexStart + indexHeaderSize(indexes.size()) +
                       layout.columns.size() * (column::kSize + tdef::kNameLengthSize);
    // Names are stored as UTF-16, two bytes a code unit: Id and Name together add 12 bytes.
    for (const auto& column : layout.columns)
        size += column.spec.name.size() * 2;
    return size + indexSectionsSize(indexes) + sizeof kEndOfList;
}

void writeTableDefinition(std::span<std::uint8_t> page, const TableDefinition& table) {
    const RowLayout& layout = *table.layout;
    std::vector<IndexSpec> indexSpecs;
    for (const auto& index : table.indexes)
        indexSpecs.push_back(index.index->spec);
    const auto size = tableDefinitionSize(layout, indexSpecs);
    const auto columnCount = static_cast<std::uint16_t>(layout.columns.size());
    std::fill(page.begin(), page.end(), std::uint8_t(0));
    page[tdef::kType] = static_cast<std::uint8_t>(PageType::TableDefinition);
    page[tdef::kUnknown1] = 0x01;
    writeLE<std::uint16_t>(&page[tdef::kFreeSpace], static_cast<std::uint16_t>(kPageSize - size - 8));
    writeLE<std::uint32_t>(&page[tdef::kLength], static_cast<std::uint32_t>(size));
    writeLE<std::uint32_t>(&page[tdef::kRowCount], table.rowCount);
    page[tdef::kTableType] = table.system ? tdef::kSystemTable : tdef::kUserTable;
    writeLE<std::uint16_t>(&page[tdef::kMaxColumns], columnCount);
    writeLE<std::uint16_t>(&page[tdef::kVariableColumnCount], layout.variableCount);
    writeLE<std::uint16_t>(&page[tdef::kColumnCount], columnCount);
    const auto indexCount = static_cast<std::uint32_t>(table.indexes.size());
    // Both counts are the same because each index is written with a real index of its own.
    writeLE<std::uint32_t>(&page[tdef::kLogicalIndexCount], indexCount);
    writeLE<std::uint32_t>(&page[tdef::kRealIndexCount], indexCount);
    writeLE<std::uint32_t>(&page[tdef::kUsedPagesMap], table.usedPagesMap);
    writeLE<std::uint32_t>(&page[tdef::kFreePagesMap], table.freePagesMap);

    // The index headers come before the column entries, so the first column entry moves back as
    // indexes are added.
    writeIndexHeader(&page[tdef::kRealIndexStart], table.indexes);
    std::size_t at = tdef::kRealIndexStart + indexHeaderSize(indexCount);
    for (std::uint16_t i = 0; i < columnCount; ++i, at += column::kSize)
        writeColumn(&page[at], layout.columns[i], i, table.compressText);
    // Names need a second pass, as they follow the whole run of column entries, in the same order.
    for (const auto& column : layout.columns) {
        const auto& name = column.spec.name;
        // The length is in bytes, not characters: 8 for Name.
        writeLE<std::uint16_t>(&page[at], static_cast<std::uint16_t>(name.size() * 2));
        at += tdef::kNameLengthSize;
        for (const char16_t unit : name) {
            writeLE<std::uint16_t>(&page[at], static_cast<std::uint16_t>(unit));
            at += 2;
        }
    }
    at += writeIndexSections(&page[at], table.indexes);
    // With this marker the definition ends at size, provided writeIndexSections returns the length
    // that indexSectionsSize counted.
    writeLE<std::uint16_t>(&page[at], kEndOfList);
}

} // namespace jet
