/*
 * Builds a complete database file in memory and returns its bytes. Creating a writer checks the
 * options and reserves the first pages; adding tables reserves their definition pages; adding rows
 * fills data pages, long values and index entries. Finishing writes the catalog rows, the index
 * pages, the usage maps and definitions, and the header, in that order, because each definition
 * needs final counts and page lists. Encryption comes last, as it changes the pages in place. All
 * steps share one state object, which owns the page file and the tables.
 */
#include "writer.h"

#include "jet/crypt/office_encryption.h"
#include "jet/crypt/office_primitives.h"

#include "jet/file/header.h"
#include "jet/crypt/rc4.h"
#include "jet/file/utf8.h"
#include "data_page.h"
#include "index.h"
#include "row.h"
#include "table_definition.h"
#include "text.h"
#include "usage_map.h"

#include <algorithm>

namespace jet {

namespace {

// These numbers hold because create allocates the header first and the usage map page second. As
// page 0 is taken from then on, a later allocate that returns 0 can only mean that the file is
// full.
constexpr std::uint32_t kHeaderPage = 0;
constexpr std::uint32_t kUsageMapPage = 1;
constexpr std::size_t kMaxNameLength = 64;

// Every table has two map rows on the usage map page, and every index one.
std::size_t maxMapRows(const Format& format) {
    // A row costs its own bytes plus its entry in the page's offset table. All maps have the same
    // size whether inline or not, so the division gives an exact limit for the one page they
    // share.
    return (format.pageSize - format.dataPage.rowOffsets) /
           (usageMapRowSize(format) + data_page::kRowOffsetSize);
}

// The catalog rows of tables name the "Tables" container as their parent, as Access does.
constexpr std::int64_t kTablesContainer = 0x0F000001;
constexpr std::uint32_t kCatalogNameLength = 128;

// What the writer gathers about one table until finish. The entries of indexDefinitions point into
// indexes, so indexes must not grow or shrink once the index pages are written.
struct Table {
    std::u16string name;
    RowLayout layout;
    bool system = false;
    std::uint32_t definitionPage = 0;
    std::uint32_t currentPage = 0;  // data page still taking rows; 0 = none yet
    std::uint32_t overflowPage = 0; // the same for the targets of overflow rows
    std::vector<std::uint32_t> pages;
    std::uint32_t rowCount = 0;
    std::vector<TableIndex> indexes;
    std::vector<IndexDefinition> indexDefinitions; // once the index pages are written
};

using RowKeys = std::vector<std::vector<std::uint8_t>>;

// writeCatalog fills its rows by position, so a column added, removed or moved here needs the same
// change there.
std::vector<ColumnSpec> catalogColumns() {
    return {
        {u"Id", ColumnType::Long},
        {u"ParentId", ColumnType::Long},
        {u"Name", ColumnType::Text, kCatalogNameLength},
        {u"Type", ColumnType::Integer},
        {u"Flags", ColumnType::Long},
        {u"LvProp", ColumnType::Ole},
    };
}

bool sameName(const std::u16string& a, const std::u16string& b) {
    // Jet names ignore letter case.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    // The sizes are compared first because this form of std::equal reads as many units from b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

} // namespace

// Members are initialised in the order they are declared: file needs format, and longValues needs
// file, so that order must stay. The writer holds the state through a pointer, so moving a
// DatabaseWriter leaves the addresses these members refer to unchanged.
struct DatabaseWriter::State {
    State(const WriterOptions& writerOptions, const TextStore& textStore)
        : options(writerOptions), format(writerFormat(writerOptions.format)), text(textStore) {}

    // Where a row ended up: its page and its number on that page, the pair rowPointer packs into
    // one value.
    struct Placed {
        std::uint32_t page = 0;
        std::uint8_t row = 0;
    };
    // keys holds one key for each index, in index order. The catalog has no indexes and leaves it
    // empty.
    std::optional<WriteError> placeRow(Table& table, const WriteRow& row, RowPlacement placement,
                                       const RowKeys& keys = {});
    // current is the table's currentPage or overflowPage, taken by reference so that moving on to
    // a new page is remembered.
    std::optional<Placed> place(Table& table, std::uint32_t& current, Bytes bytes);
    std::optional<WriteError> writeCatalog();
    std::optional<WriteError> writeIndexes();
    std::size_t mapRows() const;
    std::optional<WriteError> writeDefinitions();
    void writeHeader();
    void encodePages();

    // Checks a name the file stores in its text form.
    std::optional<WriteError> checkName(const std::u16string& name, const std::string& what) const;
    WriteError full() const { return file.fullError(); }

    WriterOptions options;
    const Format& format;
    TextStore text;
    PageFile file{format};
    LongValueStore longValues{file};
    std::vector<Table> tables; // the catalog first
    office::NewEncryption encryption; // Accdb with a password
    // Stays 0 unless the file is an Accdb with a password.
    std::uint32_t encryptionKey = 0;
};

// State keeps a reference to the result, so this must return objects that outlive every writer.
const Format& writerFormat(FileFormat format) {
    if (format == FileFormat::Accdb)
        return kAccess2010Format;
    return format == FileFormat::Jet3 ? kJet3Format : kJet4Format;
}

// Every option is checked before any state exists, so a refusal leaves nothing to undo.
std::variant<DatabaseWriter, WriteError> DatabaseWriter::create(const WriterOptions& options) {
    const std::size_t longest =
        options.format == FileFormat::Accdb ? office::kMaxPasswordLength : kMaxPasswordLength;
    if (options.password.size() > longest)
        return WriteError{"the password is longer than " + std::to_string(longest) + " characters"};
    // The Jet 3 header stores the password without a length, so a NUL inside it could not be told
    // from the end.
    if (std::find(options.password.begin(), options.password.end(), u'\0') != options.password.end())
        return WriteError{"the password holds a NUL character"};
    auto text = TextStore::unicode(options.compressText);
    if (writerFormat(options.format).singleByteText) {
        const auto codePage = TextStore::codePage(options.codePage);
        if (!codePage)
            return WriteError{"code page " + std::to_string(options.codePage) +
                              " is not one the writer knows"};
        if (options.compressText)
            return WriteError{"Jet 3 has no compressed text"};
        text = *codePage;
        // Encoding would put '?' in place of a missing character, and the file would then open
        // with a different password from the one given.
        if (text.unstorable(options.password))
            return WriteError{"the password holds a character that is not in code page " +
                              std::to_string(options.codePage)};
    }

    auto state = std::make_unique<State>(options, text);
    if (options.format == FileFormat::Accdb && !options.password.empty()) {
        state->encryptionKey = options.databaseKey;
        // A key given in the options is used as it is. Otherwise four random bytes are drawn until
        // they are not all zero, because 0 means that there is no key.
        while (state->encryptionKey == 0) {
            std::uint8_t random[4];
            if (!office::randomBytes(random))
                return WriteError{"the system gives no random bytes for the encryption"};
            state->encryptionKey = readLE<std::uint32_t>(Bytes(random), 0).value_or(0);
        }
        state->encryption = office::createAgile(options.password, state->encryptionKey);
        // From here on, the presence of a cipher is what tells writeHeader and encodePages that
        // the file is encrypted.
        if (!state->encryption.cipher)
            return WriteError{"the system gives no random bytes for the encryption"};
    }
    state->file.allocate(); // header
    state->file.allocate(); // usage maps
    Table catalog;
    catalog.name = u"MSysObjects";
    // std::get throws if layoutRow refuses a column, so catalogColumns may hold only types and
    // lengths the layout accepts in every format.
    catalog.layout = std::get<RowLayout>(layoutRow(catalogColumns(), state->format, state->text));
    catalog.system = true;
    // Takes page 2, after the header and the usage maps.
    catalog.definitionPage = state->file.allocate();
    // The catalog has to be table 0: writeCatalog adds its rows to the first table, and addRow
    // refuses that number to callers.
    state->tables.push_back(std::move(catalog));
    return DatabaseWriter(std::move(state));
}

DatabaseWriter::DatabaseWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
// These are defined here, where State is complete, because unique_ptr needs the full type to
// destroy it.
DatabaseWriter::DatabaseWriter(DatabaseWriter&&) noexcept = default;
DatabaseWriter& DatabaseWriter::operator=(DatabaseWriter&&) noexcept = default;
DatabaseWriter::~DatabaseWriter() = default;

// The message quotes only the first unit that cannot be stored; what says whose name it is.
std::optional<WriteError> DatabaseWriter::State::checkName(const std::u16string& name,
                                                           const std::string& what) const {
    if (const auto at = text.unstorable(name))
        return WriteError{what + ": \"" + toUtf8(name.substr(*at, 1)) + "\" is not in code page " +
                          std::to_string(text.codePageNumber())};
    return std::nullopt;
}

// All checks come before the page is allocated and the table is added, so a refused table leaves
// the writer as it was. The result is the number addRow expects; the first table added gets 1,
// after the catalog.
std::variant<std::size_t, WriteError> DatabaseWriter::addTable(const TableSpec& spec) {
    if (spec.name.empty() || spec.name.size() > kMaxNameLength)
        return WriteError{"a table name needs 1 to " + std::to_string(kMaxNameLength) + " characters"};
    // The catalog is in this list, so its own name is refused as well, in any letter case.
    for (const auto& table : state_->tables) {
        if (sameName(table.name, spec.name))
            return WriteError{"there is already a table " + toUtf8(spec.name)};
    }
    const auto mapRowLimit = maxMapRows(state_->format);
    // Two map rows go to each table and one to each index. With a limit of 50 and 20 tables
    // without indexes, 40 rows are taken: a table with 8 indexes brings them to 50 and fits, one
    // with 9 does not. writeDefinitions relies on this limit when it appends the maps without
    // testing for a full page. The message takes one off for the catalog.
    if (state_->tables.size() >= mapRowLimit / 2 || state_->mapRows() + 2 + spec.indexes.size() > mapRowLimit)
        return WriteError{"at most " + std::to_string(mapRowLimit / 2 - 1) +
                          " tables, and fewer with indexes"};
    if (!spec.indexes.empty() && !state_->format.writtenIndexes)
        return WriteError{"table " + toUtf8(spec.name) + ": " + state_->format.label +
                          " files are written without indexes"};
    if (auto error = state_->checkName(spec.name, "table " + toUtf8(spec.name)))
        return *error;
    for (const auto& column : spec.columns) {
        if (auto error = state_->checkName(column.name,
                                           "table " + toUtf8(spec.name) + ": column " + toUtf8(column.name)))
            return *error;
    }
    for (const auto& index : spec.indexes) {
        if (auto error =
                state_->checkName(index.name, "table " + toUtf8(spec.name) + ": index " + toUtf8(index.name)))
            return *error;
    }
    // Each column is compared with those before it, so every pair is met once and the error names
    // the later one.
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (sameName(spec.columns[i].name, spec.columns[j].name))
                return WriteError{"table " + toUtf8(spec.name) + ": two columns " +
                                  toUtf8(spec.columns[i].name)};
        }
    }
    auto layout = layoutRow(spec.columns, state_->format, state_->text);
    if (auto* error = std::get_if<WriteError>(&layout))
        return WriteError{"table " + toUtf8(spec.name) + ": " + error->message};
    auto& rowLayout = std::get<RowLayout>(layout);
    auto indexes = layoutIndexes(spec.indexes, rowLayout);
    if (auto* error = std::get_if<WriteError>(&indexes))
        return WriteError{"table " + toUtf8(spec.name) + ": " + error->message};
    // The size depends on columns and indexes alone, not on rows, so it can be settled now;
    // writeTableDefinition does not test it again.
    if (tableDefinitionSize(rowLayout, spec.indexes) > state_->format.pageSize)
        return WriteError{"table " + toUtf8(spec.name) + ": the definition does not fit on one page"};

    Table table;
    table.name = spec.name;
    table.layout = std::move(rowLayout);
    table.indexes = std::get<std::vector<TableIndex>>(std::move(indexes));
    // The page is reserved now, though written at the end, because every data page of the table
    // records this number when it is started.
    table.definitionPage = state_->file.allocate();
    if (table.definitionPage == 0)
        return state_->full();
    state_->tables.push_back(std::move(table));
    return state_->tables.size() - 1;
}

// The values are checked and the index keys built before anything is stored, so a row refused by
// either leaves no bytes behind. Keys are built for a row placed as deleted too, although they are
// not entered.
std::optional<WriteError> DatabaseWriter::addRow(std::size_t table, const WriteRow& row,
                                                 RowPlacement placement) {
    if (table == 0 || table >= state_->tables.size())
        return WriteError{"no such table"};
    auto& target = state_->tables[table];
    if (auto error = checkRow(target.layout, row))
        return WriteError{"table " + toUtf8(target.name) + ": " + error->message};
    const auto keys = indexKeysOf(target.indexes, target.layout, row);
    if (const auto* error = std::get_if<WriteError>(&keys))
        return WriteError{"table " + toUtf8(target.name) + ": " + error->message};
    return state_->placeRow(target, row, placement, std::get<RowKeys>(keys));
}

std::size_t DatabaseWriter::State::mapRows() const {
    std::size_t rows = 0;
    for (const auto& table : tables)
        rows += 2 + table.indexes.size();
    return rows;
}

// Stores one row in the way placement asks and, unless it is deleted, counts it and enters it in
// the indexes. Encoding may already put long values in the file, so running out of pages later
// leaves the file partly written.
std::optional<WriteError> DatabaseWriter::State::placeRow(Table& table, const WriteRow& row,
                                                          RowPlacement placement, const RowKeys& keys) {
    // The definition keeps the count in 32 bits; one more row would wrap it to 0.
    if (table.rowCount == UINT32_MAX)
        return WriteError{"too many rows"};
    const auto bytes = encodeRow(table.layout, row, longValues);
    if (!bytes)
        return full();

    // Index entries name the row's own place, where an overflow row leaves its pointer.
    Placed origin;
    // The row goes first, because the pointer left in its place needs its page and number. The
    // rows themselves collect on overflowPage and the pointers on currentPage, so the two start
    // out on different pages.
    if (placement == RowPlacement::Overflow) {
        const auto target = place(table, table.overflowPage, *bytes);
        if (!target)
            return full();
        // Flagged deleted, so a scan of the page does not meet the row a second time.
        flagRow(format, file.page(target->page), target->row, data_page::kRowDeleted);
        std::uint8_t pointer[row_pointer::kSize];
        writeLE<std::uint32_t>(pointer, rowPointer(target->page, target->row));
        const auto placed = place(table, table.currentPage, pointer);
        if (!placed)
            return full();
        flagRow(format, file.page(placed->page), placed->row, data_page::kRowOverflow);
        origin = *placed;
    } else {
        const auto placed = place(table, table.currentPage, *bytes);
        if (!placed)
            return full();
        // The bytes stay on the page, but the row is neither counted nor indexed: three normal
        // rows and one deleted give a row count of 3.
        if (placement == RowPlacement::Deleted) {
            flagRow(format, file.page(placed->page), placed->row,
                    data_page::kRowDeleted | data_page::kRowOverflow);
            return std::nullopt;
        }
        origin = *placed;
    }
    // Key i belongs to index i. With an overflow row, origin is the pointer's place and not that
    // of the moved bytes.
    for (std::size_t i = 0; i < keys.size(); ++i)
        table.indexes[i].entries.add(keys[i], rowPointer(origin.page, origin.row));
    ++table.rowCount;
    return std::nullopt;
}

// Tries the current page and starts a new one when the row does not fit. Earlier pages are not
// tried again, so room left on them stays unused. A row has to fit on an empty data page, since
// the second append is taken to succeed.
std::optional<DatabaseWriter::State::Placed>
DatabaseWriter::State::place(Table& table, std::uint32_t& current, Bytes bytes) {
    if (current != 0) {
        if (const auto row = appendRow(format, file.page(current), bytes))
            return Placed{current, *row};
    }
    current = file.allocate();
    if (current == 0)
        return std::nullopt;
    initDataPage(format, file.page(current), table.definitionPage);
    // Overflow pages join the same list as the others, so the table's usage map covers both kinds.
    table.pages.push_back(current);
    return Placed{current, *appendRow(format, file.page(current), bytes)};
}

std::optional<WriteError> DatabaseWriter::State::writeCatalog() {
    // Collected first: placing rows adds to the catalog table itself.
    std::vector<WriteRow> rows;
    for (const auto& table : tables) {
        // The number passes through a signed 32-bit value because a Long is signed: flags with the
        // top bit set, such as 0x80000000, must arrive as -2147483648 and not as 2147483648.
        const std::int64_t flags = table.system ? std::int64_t(catalog::kSystemFlags) : 0;
        rows.push_back({std::int64_t(table.definitionPage), kTablesContainer, table.name,
                        std::int64_t(catalog::kTypeTable), std::int64_t(std::int32_t(flags)),
                        std::monostate{}});
    }
    // Each row raises the catalog's own row count and may add to its pages, so its definition can
    // be written only afterwards.
    for (const auto& row : rows) {
        if (auto error = placeRow(tables.front(), row, RowPlacement::Normal))
            return error;
    }
    return std::nullopt;
}

// Runs after the last row, when each index holds all its entries.
std::optional<WriteError> DatabaseWriter::State::writeIndexes() {
    for (auto& table : tables) {
        for (auto& index : table.indexes) {
            auto written = writeIndexPages(index, table.definitionPage, file);
            if (auto* error = std::get_if<WriteError>(&written))
                return WriteError{"table " + toUtf8(table.name) + ": " + error->message};
            // Keeps the address of the index inside table.indexes, hence the loops by reference; a
            // copy would leave the pointer dangling.
            table.indexDefinitions.push_back({&index, static_cast<std::uint16_t>(index.column),
                                              std::get<WrittenIndex>(std::move(written))});
        }
    }
    return std::nullopt;
}

std::optional<WriteError> DatabaseWriter::State::writeDefinitions() {
    // The page is set up as a data page, with its own number as owner, so that maps can be
    // appended as rows and addressed by row pointers.
    initDataPage(format, file.page(kUsageMapPage), kUsageMapPage);
    for (auto& table : tables) {
        const auto used = buildUsageMap(table.pages, file);
        // An empty page list gives an inline map with no bit set and takes no further page.
        const auto free = buildUsageMap({}, file);
        if (!used || !free)
            return full();
        const auto usedRow = *appendRow(format, file.page(kUsageMapPage), *used);
        const auto freeRow = *appendRow(format, file.page(kUsageMapPage), *free);
        // The index map pointers must be filled in before the definition is written, because it
        // reads them through a span over this same vector.
        for (auto& index : table.indexDefinitions) {
            const auto map = buildUsageMap(index.written.pages, file);
            if (!map)
                return full();
            index.usedPagesMap =
                rowPointer(kUsageMapPage, *appendRow(format, file.page(kUsageMapPage), *map));
        }
        // Values are matched to the fields of TableDefinition by position. The two map pointers
        // have the same type, so swapping them would compile without complaint.
        TableDefinition definition{&table.layout,
                                   table.system,
                                   table.rowCount,
                                   rowPointer(kUsageMapPage, usedRow),
                                   rowPointer(kUsageMapPage, freeRow),
                                   table.indexDefinitions};
        writeTableDefinition(file.page(table.definitionPage), definition);
    }
    return std::nullopt;
}

// Writes one of three headers: Office encryption, Jet with a creation date, or Jet 3. The first
// two return early, and the code after them is for Jet 3 alone.
void DatabaseWriter::State::writeHeader() {
    auto page = file.page(kHeaderPage);
    page[1] = 0x01;
    Header header;
    header.version = format.version;
    header.codePage = options.codePage;
    header.databaseKey = options.databaseKey;
    if (format.pageEncoding == Format::PageEncoding::Office) {
        // No password in the header: the encryption header after 0x299 holds its verifier.
        header.creationDate = options.creationDate;
        // Without a cipher the pages stay plain whatever key the options name, so the header
        // records 0.
        header.databaseKey = encryption.cipher ? encryptionKey : 0;
        encodeHeader(page, header);
        if (encryption.cipher) {
            // Two bytes of length, then the encryption information itself.
            writeLE<std::uint16_t>(&page[kOfficeEncryptionOffset], static_cast<std::uint16_t>(encryption.info.size()));
            std::copy(encryption.info.begin(), encryption.info.end(), page.begin() + kOfficeEncryptionOffset + 2);
        }
        return;
    }
    if (format.header.passwordDateMask) {
        header.creationDate = options.creationDate;
        header.password = options.password;
        encodeHeader(page, header);
        return;
    }

    // Jet 3 shares the signature, version, code page and key, but has no creation date, keeps
    // the sort order at its own place, the password as code page bytes and a shorter mask.
    header.sortOrder = 0;
    encodeHeader(page, header);
    // The mask is an XOR, so applying it again lifts it. The Jet 3 fields below can then be
    // written as plain bytes before the shorter mask goes on.
    applyHeaderMask(page);
    writeLE<std::uint16_t>(&page[format.header.sortOrderOffset], column::kGeneralSortOrder);
    const auto password = text.encode(options.password, false);
    std::copy(password.begin(), password.end(), page.begin() + kPasswordOffset);
    // Masking zeros yields the mask itself, since 0 ^ m is m. The loop then applies only the first
    // maskLength bytes of it, and those beyond stay plain. Anything written into that range after
    // the loop would be stored unmasked.
    std::vector<std::uint8_t> mask(kHeaderMaskOffset + kHeaderMaskLength, 0);
    applyHeaderMask(mask);
    for (std::size_t i = kHeaderMaskOffset; i < kHeaderMaskOffset + format.header.maskLength; ++i)
        page[i] ^= mask[i];
}

// Has to be the last change to the pages, since later writes would put plain bytes into encrypted
// ones. Both loops start at 1: the header holds what a reader needs to decrypt the rest.
void DatabaseWriter::State::encodePages() {
    if (encryption.cipher) {
        for (std::uint32_t number = 1; number < file.pageCount(); ++number)
            encryption.cipher->encrypt(file.page(number), number);
        return;
    }
    if (options.databaseKey == 0 || format.pageEncoding != Format::PageEncoding::JetRc4)
        return;
    for (std::uint32_t number = 1; number < file.pageCount(); ++number)
        applyPageCipher(file.page(number), options.databaseKey, number);
}

// Meant to be called once, after the last row: a second call would add the catalog rows again. An
// error at any step ends it without returning a file.
std::variant<std::vector<std::uint8_t>, WriteError> DatabaseWriter::finish() {
    auto& state = *state_;
    if (auto error = state.writeCatalog())
        return *error;
    if (auto error = state.writeIndexes())
        return *error;
    if (auto error = state.writeDefinitions())
        return *error;
    state.writeHeader();
    state.encodePages();
    return state.file.take();
}

// Writes a database with a single table, stopping at the first error.
std::variant<std::vector<std::uint8_t>, WriteError>
writeDatabase(const WriterOptions& options, const TableSpec& table, std::span<const WriteRow> rows) {
    auto created = DatabaseWriter::create(options);
    if (auto* error = std::get_if<WriteError>(&created))
        return *error;
    auto& writer = std::get<DatabaseWriter>(created);
    const auto added = writer.addTable(table);
    if (auto* error = std::get_if<WriteError>(&added))
        return *error;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are counted from 1 in messages, so a fault in rows[0] is reported as row 1.
        if (auto error = writer.addRow(std::get<std::size_t>(added), rows[i]))
            return WriteError{"row " + std::to_string(i + 1) + ": " + error->message};
    }
    return writer.finish();
}

} // namespace jet
