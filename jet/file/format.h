#pragma once

// Page layout of Jet 4.0 files: the offsets and codes that the reader and the writer share.
// All multi-byte fields are little endian. Offsets are from the start of the page, the row,
// the column descriptor or the long-value pointer they belong to.

#include <cstddef>
#include <cstdint>

namespace jet {

constexpr std::size_t kPageSize = 4096;

// The database definition page (page 0); fields from kHeaderMaskOffset on are masked.
constexpr std::size_t kHeaderMaskOffset = 0x18;
constexpr std::size_t kHeaderMaskLength = 128;
constexpr std::size_t kVersionOffset = 0x14;
constexpr std::size_t kCodePageOffset = 0x3C;
constexpr std::size_t kDatabaseKeyOffset = 0x3E;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kPasswordLength = 40; // 20 UTF-16 code units
constexpr std::size_t kSortOrderOffset = 0x6E;
constexpr std::size_t kCreationDateOffset = 0x72;
constexpr std::uint8_t kVersionJet3 = 0x00;
constexpr std::uint8_t kVersionJet4 = 0x01;
constexpr std::size_t kMaxPasswordLength = 20;

// Byte 0 of every page.
enum class PageType : std::uint8_t {
    Header = 0x00,
    Data = 0x01,
    TableDefinition = 0x02,
    IndexNode = 0x03,
    IndexLeaf = 0x04,
    UsageMap = 0x05,
};

// The catalog (MSysObjects) always has its table definition on page 2.
constexpr std::uint32_t kCatalogPage = 2;

// Data pages (also long-value pages, which hold "LVAL" where a data page names its table).
namespace data_page {
constexpr std::size_t kType = 0;        // PageType::Data
constexpr std::size_t kUnknown1 = 1;    // 0x01
constexpr std::size_t kFreeSpace = 2;   // 16 bit: bytes free on the page
constexpr std::size_t kTablePage = 4;   // 32 bit: the owning table definition page
constexpr std::size_t kUnknown2 = 8;    // 32 bit
constexpr std::size_t kRowCount = 12;   // 16 bit
constexpr std::size_t kRowOffsets = 14; // 16 bit each, row 0 first
constexpr std::size_t kRowOffsetSize = 2;
constexpr std::uint16_t kRowDeleted = 0x8000;  // flag bits on a row offset entry
constexpr std::uint16_t kRowOverflow = 0x4000; // the row holds a 4-byte pointer to the real row
constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
constexpr std::uint8_t kLongValueTag[4] = {'L', 'V', 'A', 'L'}; // in place of kTablePage
} // namespace data_page

// A row (Jet 4.0): column count, fixed part, variable part, then from the row's end backwards
// the null mask ((count + 7) / 8 bytes, bit set = not null), the variable column count, the
// variable offset table (entry 0 nearest the end) and the end-of-data offset.
namespace row {
constexpr std::size_t kColumnCount = 0; // 16 bit
constexpr std::size_t kFixedStart = 2;  // fixed column data begins here (+ the column's fixed offset)
constexpr std::size_t kOffsetSize = 2;  // variable table entries, var count and end-of-data: 16 bit
constexpr std::size_t kNullMaskBits = 8;
} // namespace row

// A row pointer (overflow rows, long values, catalog ids): row number in the low byte, page above.
namespace row_pointer {
constexpr std::size_t kRow = 0;  // 8 bit
constexpr std::size_t kPage = 1; // 24 bit
constexpr std::size_t kSize = 4;
} // namespace row_pointer

// The parts of a row pointer read as one 32-bit little-endian value.
constexpr std::uint32_t pointerPage(std::uint32_t pointer) {
    return pointer >> 8;
}
constexpr std::uint16_t pointerRow(std::uint32_t pointer) {
    return static_cast<std::uint16_t>(pointer & 0xFF);
}

// Table definition pages. A definition longer than a page continues on kNextPage; each further
// page contributes its bytes from kContinuationStart on.
namespace tdef {
constexpr std::size_t kType = 0;      // PageType::TableDefinition
constexpr std::size_t kUnknown1 = 1;  // 0x01
constexpr std::size_t kFreeSpace = 2; // 16 bit ("VC" in Jet 3)
constexpr std::size_t kNextPage = 4;  // 32 bit, 0 = last page
constexpr std::size_t kContinuationStart = 8;
constexpr std::size_t kLength = 8;               // 32 bit: definition length
constexpr std::size_t kUnknown2 = 12;            // 32 bit
constexpr std::size_t kRowCount = 16;            // 32 bit
constexpr std::size_t kAutoNumber = 20;          // 32 bit: next autonumber value
constexpr std::size_t kAutoNumberFlag = 24;      // 8 bit
constexpr std::size_t kComplexAutoNumber = 28;   // 32 bit
constexpr std::size_t kTableType = 40;           // 8 bit
constexpr std::size_t kMaxColumns = 41;          // 16 bit: columns a row may hold (deleted ones too)
constexpr std::size_t kVariableColumnCount = 43; // 16 bit
constexpr std::size_t kColumnCount = 45;         // 16 bit
constexpr std::size_t kLogicalIndexCount = 47;   // 32 bit
constexpr std::size_t kRealIndexCount = 51;      // 32 bit
constexpr std::size_t kUsedPagesMap = 55;        // row pointer to the table's usage map row
constexpr std::size_t kFreePagesMap = 59;        // row pointer to the free-space map row
constexpr std::size_t kRealIndexStart = 63;      // kRealIndexEntrySize bytes per real index, then columns
constexpr std::size_t kRealIndexEntrySize = 12;  // see kRealIndexEntryRows and kRealIndexEntryKeys
constexpr std::uint8_t kUserTable = 0x4E;
constexpr std::uint8_t kSystemTable = 0x53;

// After the column names: per real index its column list and pages, then per logical index
// its description, then the logical index names, then variable-column usage maps.
constexpr std::size_t kRealIndexDefinitionSize = 52;
constexpr std::size_t kRealIndexColumnsOffset = 4; // 10 x (16 bit column number, 8 bit order)
constexpr std::size_t kRealIndexColumnSlots = 10;
constexpr std::size_t kRealIndexColumnSlotSize = 3;
constexpr std::size_t kRealIndexColumnOrder = 2; // in a slot: 0x01 ascending
constexpr std::uint16_t kNoIndexColumn = 0xFFFF;
constexpr std::size_t kRealIndexUsedPages = 34; // 32 bit
constexpr std::size_t kRealIndexFirstPage = 38; // 32 bit
constexpr std::size_t kRealIndexFlags = 46;     // 8 bit after 4 unknown bytes: 0x01 unique, 0x02 ignore nulls
constexpr std::size_t kLogicalIndexDefinitionSize = 28;
constexpr std::size_t kLogicalIndexNumber = 4;    // 32 bit
constexpr std::size_t kLogicalIndexRealIndex = 8; // 32 bit: which real index backs it
constexpr std::size_t kLogicalIndexType = 23;     // 8 bit: 0x01 primary key, 0x02 foreign key
constexpr std::size_t kNameLengthSize = 2;        // names: 16 bit byte length, then UTF-16LE
// In the kRealIndexEntrySize block of an index, as Access-made files show them (counts that Jet
// updates now and then, not with every change): the entries (32 bit, often 0) and the distinct
// keys among them (32 bit); 4 bytes 0 follow.
constexpr std::size_t kRealIndexEntryRows = 0;
constexpr std::size_t kRealIndexEntryKeys = 4;
constexpr std::uint8_t kIndexAscending = 0x01; // the order byte of a column slot
constexpr std::uint8_t kIndexFlagUnique = 0x01;
constexpr std::uint8_t kIndexFlagIgnoreNulls = 0x02;
constexpr std::uint8_t kIndexFlagRequired = 0x08;
constexpr std::uint8_t kLogicalIndexPrimaryKey = 0x01;
constexpr std::uint8_t kLogicalIndexForeignKey = 0x02;
} // namespace tdef

// Index pages: PageType::IndexNode (intermediate) and PageType::IndexLeaf. Entries follow one
// another from kEntries; each is the key, then the data row's page (24 bit, big endian) and row
// number (8 bit); intermediate entries name the last entry of a child page and add the child's
// page number (32 bit, big endian). Every entry after the first leaves out the first
// kPrefixLength bytes, which it shares with the first.
namespace index_page {
constexpr std::size_t kType = 0;
constexpr std::size_t kUnknown1 = 1;      // 0x01
constexpr std::size_t kFreeSpace = 2;     // 16 bit: bytes after the last entry
constexpr std::size_t kTablePage = 4;     // 32 bit: the table definition page
constexpr std::size_t kPreviousPage = 12; // 32 bit: the page before on the same level, 0 = none
constexpr std::size_t kNextPage = 16;     // 32 bit: the page after on the same level, 0 = none
constexpr std::size_t kTailPage = 20;     // 32 bit: a last child page that no entry names, 0 = none
constexpr std::size_t kPrefixLength = 24; // 16 bit
// Bit i (from the low bit of the first byte) set: an entry starts at kEntries + i, or the last one
// ends there. The first entry starts at kEntries without a bit.
constexpr std::size_t kEntryBitmap = 27;
constexpr std::size_t kEntries = 0x1E0;
constexpr std::size_t kDataPointerSize = 4;  // 24-bit page, 8-bit row, big endian
constexpr std::size_t kChildPointerSize = 4; // 32 bit, big endian
} // namespace index_page

// One column descriptor in a table definition.
namespace column {
constexpr std::size_t kSize = 25;
constexpr std::size_t kType = 0;              // 8 bit ColumnType
constexpr std::size_t kUnknown = 1;           // 32 bit
constexpr std::size_t kNumber = 5;            // 16 bit: number including deleted columns (null mask bit)
constexpr std::size_t kVariableIndex = 7;     // 16 bit: position in the row's variable offset table
constexpr std::size_t kRowNumber = 9;         // 16 bit
constexpr std::size_t kSortOrder = 11;        // 16 bit for text (0x409 = General)
constexpr std::size_t kPrecision = 11;        // 8 bit for Decimal
constexpr std::size_t kScale = 12;            // 8 bit for Decimal
constexpr std::size_t kSortOrderVersion = 13; // 16 bit
constexpr std::size_t kFlags = 15;            // 8 bit ColumnFlag bits
constexpr std::size_t kMiscFlags = 16;        // 8 bit: 0x01 compressed Unicode
constexpr std::size_t kFixedOffset = 21;      // 16 bit: offset in the fixed part of a row
constexpr std::size_t kLength = 23;           // 16 bit: bytes (0 for Memo and OLE)

constexpr std::uint8_t kFlagFixed = 0x01;
constexpr std::uint8_t kFlagNullable = 0x02;
constexpr std::uint8_t kFlagAutoLong = 0x04;
constexpr std::uint8_t kFlagReplication = 0x10;
constexpr std::uint8_t kFlagAutoGuid = 0x40;
constexpr std::uint8_t kFlagHyperlink = 0x80;
constexpr std::uint8_t kMiscCompressedUnicode = 0x01;
constexpr std::uint16_t kGeneralSortOrder = 0x409;
} // namespace column

enum class ColumnType : std::uint8_t {
    Boolean = 0x01, // value in the null mask, no data bytes
    Byte = 0x02,
    Integer = 0x03,  // 16 bit signed
    Long = 0x04,     // 32 bit signed
    Currency = 0x05, // 64 bit signed, ten-thousandths
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08, // double, days since 1899-12-30
    Binary = 0x09,
    Text = 0x0A, // UTF-16LE or compressed Unicode
    Ole = 0x0B,  // long binary
    Memo = 0x0C, // long text
    Guid = 0x0F,
    Numeric = 0x10, // 17 bytes: sign, then 16 bytes as four 32-bit words, most significant word first
};

// Compressed Unicode: a value beginning with these bytes holds one byte a character, a 00 byte
// switching between one-byte and two-byte runs.
constexpr std::uint8_t kCompressedTextMark[2] = {0xFF, 0xFE};

// Numeric layout.
namespace numeric {
constexpr std::size_t kSize = 17;
constexpr std::size_t kSign = 0; // 0x80 = negative
constexpr std::uint8_t kNegative = 0x80;
constexpr std::size_t kMagnitude = 1; // 4 words, most significant first, each little endian
} // namespace numeric

// The 12-byte long-value pointer stored in a row for Memo and OLE columns.
namespace long_value {
constexpr std::size_t kPointerSize = 12;
constexpr std::size_t kLengthAndFlags = 0; // 32 bit: length in the low 30 bits, flags above
constexpr std::uint32_t kLengthMask = 0x3FFFFFFF;
constexpr std::uint32_t kFlagInline = 0x80000000;     // the value follows the pointer
constexpr std::uint32_t kFlagSinglePage = 0x40000000; // one row on one LVAL page
// Neither flag: a chain of LVAL rows, each starting with a row pointer to the next (0 = end).
constexpr std::size_t kRowPointer = 4; // row pointer to the (first) LVAL row
constexpr std::size_t kUnknown = 8;    // 32 bit
constexpr std::size_t kInlineData = 12;
constexpr std::size_t kChainPointerSize = 4; // at the start of each row of a multi-page value
} // namespace long_value

// Table usage maps, stored as a row on a data page.
namespace usage_map {
constexpr std::uint8_t kInline = 0x00;   // 8 bit type, 32 bit first page, bitmap (bit set = page used)
constexpr std::uint8_t kIndirect = 0x01; // 8 bit type, then 32-bit numbers of PageType::UsageMap pages
constexpr std::size_t kType = 0;
constexpr std::size_t kInlineStartPage = 1;
constexpr std::size_t kInlineBitmap = 5;
constexpr std::size_t kInlineBitmapSize = 64; // as written by Access: covers 512 pages
constexpr std::size_t kIndirectPages = 1;
constexpr std::size_t kMapPageBitmap = 4; // on a usage map page, the bitmap follows 4 header bytes
constexpr std::size_t kPagesPerMapPage = (kPageSize - kMapPageBitmap) * 8;
} // namespace usage_map

// MSysObjects rows that describe tables.
namespace catalog {
constexpr std::int16_t kTypeTable = 1;
constexpr std::uint32_t kSystemFlags = 0x80000002; // either bit: a system table
constexpr std::uint32_t kIdPageMask = 0x00FFFFFF;  // Id holds the table definition page
} // namespace catalog

// How index keys hold text in the General sort order; the two versions lay them out differently
// (see index_key.h).
enum class TextKeyLayout : std::uint8_t {
    Jet4, // sort codes, 01, then accent, case and other marks, 00
    Jet3, // sort codes, marks only where a character carries them, 00; case is not kept
};

// The layout facts that differ between format versions, gathered in one table per version. The
// reader takes every such offset and size from the table of the file it reads; the named
// constants above are the Jet 4.0 values.
struct Format {
    std::uint8_t version = 0; // byte 0x14 of page 0
    const char* label = "";   // for people reading a diagnosis
    std::size_t pageSize = 0;
    std::uint32_t maxPages = 0; // the largest file in pages (Jet 3: 1 GB, Jet 4.0: 2 GB)

    struct HeaderLayout {
        std::size_t maskLength = 0; // bytes from 0x18 under the fixed RC4 mask
        std::size_t sortOrderOffset = 0;
        std::size_t sortOrderSize = 0;  // 2 or 4 bytes
        std::size_t passwordLength = 0; // bytes at the password offset
        bool passwordDateMask = false;  // the password is further XORed with the creation date
    } header;

    struct DataPageLayout {
        std::size_t rowCount = 0;   // 16 bit
        std::size_t rowOffsets = 0; // 16 bit each, row 0 first
    } dataPage;

    struct RowLayout {
        std::size_t columnCountSize = 0; // the column count at the row's start
        std::size_t fixedStart = 0;
        std::size_t offsetSize = 0; // variable table entries, var count and end of data
        // One-byte offsets: a row longer than 256 bytes carries a jump table between the
        // variable count and the variable table, naming for each further 256 bytes the
        // first entry that lies beyond them.
        bool jumpTable = false;
    } row;

    struct TdefLayout {
        std::size_t rowCount = 0;
        std::size_t tableType = 0;
        std::size_t maxColumns = 0;
        std::size_t variableColumnCount = 0;
        std::size_t columnCount = 0;
        std::size_t logicalIndexCount = 0;
        std::size_t realIndexCount = 0;
        std::size_t usedPagesMap = 0;
        std::size_t freePagesMap = 0;
        std::size_t realIndexStart = 0;
        std::size_t realIndexEntrySize = 0;
        std::size_t realIndexEntryRows = 0; // in each real index entry: its entries, and distinct keys
        std::size_t realIndexEntryKeys = 0;
        std::size_t realIndexDefinitionSize = 0;
        std::size_t realIndexColumnsOffset = 0;
        std::size_t realIndexUsedPages = 0;
        std::size_t realIndexFirstPage = 0;
        std::size_t realIndexFlags = 0;
        std::size_t logicalIndexDefinitionSize = 0;
        std::size_t logicalIndexNumber = 0;
        std::size_t logicalIndexRealIndex = 0;
        std::size_t logicalIndexType = 0;
        std::size_t nameLengthSize = 0; // names: length, then the text
        // Jet 3 holds these two bytes at tdef::kFreeSpace, where Jet 4.0 has the free space.
        const char* pageMark = nullptr;
    } tdef;

    struct ColumnLayout {
        std::size_t size = 0;
        std::size_t type = 0;
        std::size_t number = 0;
        std::size_t variableIndex = 0;
        std::size_t rowNumber = 0;
        std::size_t sortOrder = 0;
        std::size_t sortOrderVersion = 0;
        std::size_t precision = 0;
        std::size_t scale = 0;
        std::size_t flags = 0;
        std::size_t fixedOffset = 0;
        std::size_t length = 0;
        // Fields only one version has; 0 where the version lacks it (0 is the type's place).
        std::size_t codePage = 0;  // Jet 3: 16 bit, the code page of a text column
        std::size_t miscFlags = 0; // Jet 4.0: 8 bit, column::kMiscCompressedUnicode
    } column;

    struct UsageMapLayout {
        std::size_t inlineBitmapSize = 0; // bytes of a type 0 map's bitmap, as Access writes it
        std::size_t pagesPerMapPage = 0;  // bits on one PageType::UsageMap page
    } usageMap;

    // Index pages; firstEntry 0: the reader does not read this version's indexes. Jet 3 pages
    // lack the 4 bytes at 8 that Jet 4.0 pages have: previous page at 8, next at 12, tail at 16.
    struct IndexPageLayout {
        std::size_t tablePage = 0;
        std::size_t previousPage = 0;
        std::size_t nextPage = 0;
        std::size_t prefixLength = 0;
        std::size_t prefixLengthSize = 0; // bytes: 2 in Jet 4.0, 1 in Jet 3
        std::size_t entryMask = 0;
        std::size_t firstEntry = 0;
    } indexPage;
    TextKeyLayout textKeys = TextKeyLayout::Jet4;
    // The writer lays down index pages in this version's layout (Jet 4.0 alone).
    bool writtenIndexes = false;

    // Text, Memo and names: false for Jet 4.0's UTF-16LE and compressed Unicode, true for one
    // byte a character in the code page the header names.
    bool singleByteText = false;
    // Decimal (ColumnType::Numeric) columns came with Jet 4.0.
    bool decimalColumns = true;
};

inline constexpr Format kJet4Format{
    .version = kVersionJet4,
    .label = "Jet 4.0",
    .pageSize = kPageSize,
    .maxPages = 524288,
    .header = {.maskLength = kHeaderMaskLength,
               .sortOrderOffset = kSortOrderOffset,
               .sortOrderSize = 4,
               .passwordLength = kPasswordLength,
               .passwordDateMask = true},
    .dataPage = {.rowCount = data_page::kRowCount, .rowOffsets = data_page::kRowOffsets},
    .row = {.columnCountSize = 2, .fixedStart = row::kFixedStart, .offsetSize = row::kOffsetSize},
    .tdef = {.rowCount = tdef::kRowCount,
             .tableType = tdef::kTableType,
             .maxColumns = tdef::kMaxColumns,
             .variableColumnCount = tdef::kVariableColumnCount,
             .columnCount = tdef::kColumnCount,
             .logicalIndexCount = tdef::kLogicalIndexCount,
             .realIndexCount = tdef::kRealIndexCount,
             .usedPagesMap = tdef::kUsedPagesMap,
             .freePagesMap = tdef::kFreePagesMap,
             .realIndexStart = tdef::kRealIndexStart,
             .realIndexEntrySize = tdef::kRealIndexEntrySize,
             .realIndexEntryRows = tdef::kRealIndexEntryRows,
             .realIndexEntryKeys = tdef::kRealIndexEntryKeys,
             .realIndexDefinitionSize = tdef::kRealIndexDefinitionSize,
             .realIndexColumnsOffset = tdef::kRealIndexColumnsOffset,
             .realIndexUsedPages = tdef::kRealIndexUsedPages,
             .realIndexFirstPage = tdef::kRealIndexFirstPage,
             .realIndexFlags = tdef::kRealIndexFlags,
             .logicalIndexDefinitionSize = tdef::kLogicalIndexDefinitionSize,
             .logicalIndexNumber = tdef::kLogicalIndexNumber,
             .logicalIndexRealIndex = tdef::kLogicalIndexRealIndex,
             .logicalIndexType = tdef::kLogicalIndexType,
             .nameLengthSize = tdef::kNameLengthSize},
    .column = {.size = column::kSize,
               .type = column::kType,
               .number = column::kNumber,
               .variableIndex = column::kVariableIndex,
               .rowNumber = column::kRowNumber,
               .sortOrder = column::kSortOrder,
               .sortOrderVersion = column::kSortOrderVersion,
               .precision = column::kPrecision,
               .scale = column::kScale,
               .flags = column::kFlags,
               .fixedOffset = column::kFixedOffset,
               .length = column::kLength,
               .miscFlags = column::kMiscFlags},
    .usageMap = {.inlineBitmapSize = usage_map::kInlineBitmapSize,
                 .pagesPerMapPage = usage_map::kPagesPerMapPage},
    .indexPage = {.tablePage = index_page::kTablePage,
                  .previousPage = index_page::kPreviousPage,
                  .nextPage = index_page::kNextPage,
                  .prefixLength = index_page::kPrefixLength,
                  .prefixLengthSize = 2,
                  .entryMask = index_page::kEntryBitmap,
                  .firstEntry = index_page::kEntries},
    .textKeys = TextKeyLayout::Jet4,
    .writtenIndexes = true,
};

// Jet 3 (Access 97): 2048-byte pages, one-byte row offsets, narrower definitions.
inline constexpr Format kJet3Format{
    .version = kVersionJet3,
    .label = "Access 97 (Jet 3)",
    .pageSize = 2048,
    .maxPages = 524288,
    .header = {.maskLength = 126,
               .sortOrderOffset = 0x3A,
               .sortOrderSize = 2,
               .passwordLength = 20,
               .passwordDateMask = false},
    .dataPage = {.rowCount = 8, .rowOffsets = 10},
    .row = {.columnCountSize = 1, .fixedStart = 1, .offsetSize = 1, .jumpTable = true},
    .tdef = {.rowCount = 12,
             .tableType = 20,
             .maxColumns = 21,
             .variableColumnCount = 23,
             .columnCount = 25,
             .logicalIndexCount = 27,
             .realIndexCount = 31,
             .usedPagesMap = 35,
             .freePagesMap = 39,
             .realIndexStart = 43,
             .realIndexEntrySize = 8,
             .realIndexEntryRows = 0,
             .realIndexEntryKeys = 4,
             .realIndexDefinitionSize = 39,
             .realIndexColumnsOffset = 0,
             .realIndexUsedPages = 30,
             .realIndexFirstPage = 34,
             .realIndexFlags = 38,
             .logicalIndexDefinitionSize = 20,
             .logicalIndexNumber = 0,
             .logicalIndexRealIndex = 4,
             .logicalIndexType = 19,
             .nameLengthSize = 1,
             .pageMark = "VC"},
    // Access 97 files hold 0x0001 at 7, the sort order (0x409) at 9 and the code page at 11 of
    // every column.
    .column = {.size = 18,
               .type = 0,
               .number = 1,
               .variableIndex = 3,
               .rowNumber = 5,
               .sortOrder = 9,
               .precision = 9,
               .scale = 10,
               .flags = 13,
               .fixedOffset = 14,
               .length = 16,
               .codePage = 11},
    .usageMap = {.inlineBitmapSize = 128, .pagesPerMapPage = (2048 - usage_map::kMapPageBitmap) * 8},
    // Index pages as the Access 97 files show them: the entry mask at 0x16, the first entry at
    // 0xF8; the byte at 21 is 0x01 on node pages, 0x00 on leaves.
    .indexPage = {.tablePage = 4,
                  .previousPage = 8,
                  .nextPage = 12,
                  .prefixLength = 20,
                  .prefixLengthSize = 1,
                  .entryMask = 0x16,
                  .firstEntry = 0xF8},
    .textKeys = TextKeyLayout::Jet3,
    .singleByteText = true,
    .decimalColumns = false,
};

// The layout of a format version (byte 0x14 of page 0); nullptr for versions not read.
constexpr const Format* formatOf(std::uint8_t version) {
    if (version == kJet3Format.version)
        return &kJet3Format;
    if (version == kJet4Format.version)
        return &kJet4Format;
    return nullptr;
}

} // namespace jet
