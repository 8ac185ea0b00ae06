/*
 * Builds a database file in memory, page by page, and hands back its bytes. Adding a table
 * reserves its definition page, and adding a row encodes it and puts it on a data page at once.
 * What depends on final totals waits for finish, which adds the catalog rows, writes usage maps
 * and definitions, fills in the header and encodes the pages, in that order. The steps share one
 * State, whose table list starts with the catalog and whose PageFile hands out the page numbers.
 */
#include "writer.h"

#include "header.h"
#include "rc4.h"
#include "utf8.h"
#include "writer_data_page.h"
#include "writer_row.h"
#include "writer_table_definition.h"
#include "writer_text.h"
#include "writer_usage_map.h"

#include <algorithm>

namespace jet {

namespace {

// Pages 0 and 1 are what the first two allocate calls in create return, so those calls have to
// stay first. With page 0 taken by the header, 0 is free to mean no page elsewhere.
constexpr std::uint32_t kHeaderPage = 0;
constexpr std::uint32_t kUsageMapPage = 1;
constexpr std::size_t kMaxNameLength = 64;
// Every table has two map rows on the usage map page.
constexpr std::size_t kMaxTables = (kPageSize - data_page::kRowOffsets) / (2 * (kUsageMapRowSize + 2));
// The catalog rows of tables name the "Tables" container as their parent, as Access does.
constexpr std::int64_t kTablesContainer = 0x0F000001;
constexpr std::uint32_t kCatalogNameLength = 128;

struct Table {
    std::u16string name;
    RowLayout layout;
    bool system = false;
    std::uint32_t definitionPage = 0;
    std::uint32_t currentPage = 0;  // data page still taking rows; 0 = none yet
    std::uint32_t overflowPage = 0; // the same for the targets of overflow rows
    // Holds the data pages of both kinds, for ordinary rows and for overflow targets; the table's
    // usage map is built from it.
    std::vector<std::uint32_t> pages;
    std::uint32_t rowCount = 0;
};

const WriteError kFileFull{"the database would grow past 2 GB"};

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
    // Sizes are compared first, since std::equal with three iterators would read past the end of a
    // shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

} // namespace

struct DatabaseWriter::State {
    explicit State(const WriterOptions& writerOptions) : options(writerOptions) {}

    struct Placed {
        std::uint32_t page = 0;
        std::uint8_t row = 0;
    };
    std::optional<WriteError> placeRow(Table& table, const WriteRow& row, RowPlacement placement);
    std::optional<Placed> place(Table& table, std::uint32_t& current, Bytes bytes);
    std::optional<WriteError> writeCatalog();
    std::optional<WriteError> writeDefinitions();
    void writeHeader();
    void encodePages();

    WriterOptions options;
    PageFile file;
    // Built from file, so it has to be declared after it: members are initialised in order of
    // declaration.
    LongValueStore longValues{file};
    std::vector<Table> tables; // the catalog first
};

std::variant<DatabaseWriter, WriteError> DatabaseWriter::create(const WriterOptions& options) {
    if (options.password.size() > kMaxPasswordLength)
        return WriteError{"the password is longer than " + std::to_string(kMaxPasswordLength) +
                          " characters"};
    if (std::find(options.password.begin(), options.password.end(), u'\0') != options.password.end())
        return WriteError{"the password holds a NUL character"};

    auto state = std::make_unique<State>(options);
    state->file.allocate(); // header
    state->file.allocate(); // usage maps
    Table catalog;
    catalog.name = u"MSysObjects";
    catalog.layout = std::get<RowLayout>(layoutRow(catalogColumns()));
    catalog.system = true;
    // The third allocation, so the catalog's definition lands on page 2, where Jet looks for it.
    catalog.definitionPage = state->file.allocate();
    state->tables.push_back(std::move(catalog));
    return DatabaseWriter(std::move(state));
}

DatabaseWriter::DatabaseWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
DatabaseWriter::DatabaseWriter(DatabaseWriter&&) noexcept = default;
DatabaseWriter& DatabaseWriter::operator=(DatabaseWriter&&) noexcept = default;
DatabaseWriter::~DatabaseWriter() = default;

// Does its checks before allocating, so a refused table uses up no page and leaves the list
// unchanged. The number returned is the index in tables; the catalog has 0, so the first table
// added gets 1.
std::variant<std::size_t, WriteError> DatabaseWriter::addTable(const TableSpec& spec) {
    if (spec.name.empty() || spec.name.size() > kMaxNameLength)
        return WriteError{"a table name needs 1 to " + std::to_string(kMaxNameLength) + " characters"};
    for (const auto& table : state_->tables) {
        if (sameName(table.name, spec.name))
            return WriteError{"there is already a table " + toUtf8(spec.name)};
    }
    // The list includes the catalog, which needs two map rows as well; hence the message allows
    // one table fewer.
    if (state_->tables.size() >= kMaxTables)
        return WriteError{"at most " + std::to_string(kMaxTables - 1) + " tables"};
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (sameName(spec.columns[i].name, spec.columns[j].name))
                return WriteError{"table " + toUtf8(spec.name) + ": two columns " +
                                  toUtf8(spec.columns[i].name)};
        }
    }
    auto layout = layoutRow(spec.columns);
    if (auto* error = std::get_if<WriteError>(&layout))
        return WriteError{"table " + toUtf8(spec.name) + ": " + error->message};
    auto& rowLayout = std::get<RowLayout>(layout);
    // writeTableDefinition fills a single page, so a larger definition has to be refused here.
    if (tableDefinitionSize(rowLayout) > kPageSize)
        return WriteError{"table " + toUtf8(spec.name) + ": the definition does not fit on one page"};

    Table table;
    table.name = spec.name;
    table.layout = std::move(rowLayout);
    table.definitionPage = state_->file.allocate();
    if (table.definitionPage == 0)
        return kFileFull;
    state_->tables.push_back(std::move(table));
    return state_->tables.size() - 1;
}

// Table 0 is the catalog, whose rows come from finish, so it is refused like an unknown number.
// checkRow runs before placeRow, so an unsuitable value is turned down before a page is touched.
std::optional<WriteError> DatabaseWriter::addRow(std::size_t table, const WriteRow& row,
                                                 RowPlacement placement) {
    if (table == 0 || table >= state_->tables.size())
        return WriteError{"no such table"};
    auto& target = state_->tables[table];
    if (auto error = checkRow(target.layout, row))
        return WriteError{"table " + toUtf8(target.name) + ": " + error->message};
    return state_->placeRow(target, row, placement);
}

std::optional<WriteError> DatabaseWriter::State::placeRow(Table& table, const WriteRow& row,
                                                          RowPlacement placement) {
    if (table.rowCount == UINT32_MAX)
        return WriteError{"too many rows"};
    const auto bytes = encodeRow(table.layout, row, options.compressText, longValues);
    if (!bytes)
        return kFileFull;

    // The target goes first because the pointer row holds its page and row number, known only once
    // it is placed. The two rows take two slots but count as one row.
    if (placement == RowPlacement::Overflow) {
        const auto target = place(table, table.overflowPage, *bytes);
        if (!target)
            return kFileFull;
        // Flagged deleted, so a scan of the page does not meet the row a second time.
        flagRow(file.page(target->page), target->row, data_page::kRowDeleted);
        std::uint8_t pointer[row_pointer::kSize];
        writeLE<std::uint32_t>(pointer, rowPointer(target->page, target->row));
        const auto origin = place(table, table.currentPage, pointer);
        if (!origin)
            return kFileFull;
        flagRow(file.page(origin->page), origin->row, data_page::kRowOverflow);
    } else {
        const auto placed = place(table, table.currentPage, *bytes);
        if (!placed)
            return kFileFull;
        // The early return skips the count: after two normal rows and one deleted, rowCount is 2
        // while three slots are taken.
        if (placement == RowPlacement::Deleted) {
            flagRow(file.page(placed->page), placed->row, data_page::kRowDeleted | data_page::kRowOverflow);
            return std::nullopt;
        }
    }
    ++table.rowCount;
    return std::nullopt;
}

// Tries the page in current, then a new one. current refers to the table's currentPage or
// overflowPage, so a new page is also where the next row of that kind goes; room left on the old
// page is not used again.
std::optional<DatabaseWriter::State::Placed>
DatabaseWriter::State::place(Table& table, std::uint32_t& current, Bytes bytes) {
    if (current != 0) {
        if (const auto row = appendRow(file.page(current), bytes))
            return Placed{current, *row};
    }
    current = file.allocate();
    if (current == 0)
        return std::nullopt;
    initDataPage(file.page(current), table.definitionPage);
    table.pages.push_back(current);
    // The row has to fit on an empty page: there is no further page to try.
    return Placed{current, *appendRow(file.page(current), bytes)};
}

std::optional<WriteError> DatabaseWriter::State::writeCatalog() {
    // Collected first: placing rows adds to the catalog table itself.
    std::vector<WriteRow> rows;
    for (const auto& table : tables) {
        const std::int64_t flags = table.system ? std::int64_t(catalog::kSystemFlags) : 0;
        // The definition page serves as the Id. Going through int32 turns flags with the top bit
        // set into the negative number a Long column holds: 0x80000000 becomes -2147483648.
        rows.push_back({std::int64_t(table.definitionPage), kTablesContainer, table.name,
                        std::int64_t(catalog::kTypeTable), std::int64_t(std::int32_t(flags)),
                        std::monostate{}});
    }
    // placeRow is called without checkRow here; addTable keeps names to 64 code units, within the
    // 128 of the Name column.
    for (const auto& row : rows) {
        if (auto error = placeRow(tables.front(), row, RowPlacement::Normal))
            return error;
    }
    return std::nullopt;
}

// Each table takes two consecutive rows on the usage map page: the catalog has rows 0 and 1, the
// next table 2 and 3. kMaxTables limits the list to what the page can hold at that rate, so the
// appendRow results are used directly.
std::optional<WriteError> DatabaseWriter::State::writeDefinitions() {
    initDataPage(file.page(kUsageMapPage), kUsageMapPage);
    for (const auto& table : tables) {
        const auto used = buildUsageMap(table.pages, file);
        const auto free = buildUsageMap({}, file);
        if (!used || !free)
            return kFileFull;
        const auto usedRow = *appendRow(file.page(kUsageMapPage), *used);
        const auto freeRow = *appendRow(file.page(kUsageMapPage), *free);
        TableDefinition definition{&table.layout,
                                   table.system,
                                   options.compressText,
                                   table.rowCount,
                                   rowPointer(kUsageMapPage, usedRow),
                                   rowPointer(kUsageMapPage, freeRow)};
        writeTableDefinition(file.page(table.definitionPage), definition);
    }
    return std::nullopt;
}

void DatabaseWriter::State::writeHeader() {
    auto page = file.page(kHeaderPage);
    page[1] = 0x01;
    Header header;
    header.codePage = options.codePage;
    header.databaseKey = options.databaseKey;
    header.creationDate = options.creationDate;
    header.password = options.password;
    encodeHeader(page, header);
}

// Changes pages in place, so it has to come last: appendRow and flagRow read counts and offsets
// back from a page and would find encoded bytes.
void DatabaseWriter::State::encodePages() {
    if (options.databaseKey == 0)
        return;
    // Starts at 1 because the header holds the key needed to decode the rest. The page number goes
    // into the cipher along with the key.
    for (std::uint32_t number = 1; number < file.pageCount(); ++number)
        applyPageCipher(file.page(number), options.databaseKey, number);
}

std::variant<std::vector<std::uint8_t>, WriteError> DatabaseWriter::finish() {
    auto& state = *state_;
    if (auto error = state.writeCatalog())
        return *error;
    if (auto error = state.writeDefinitions())
        return *error;
    state.writeHeader();
    state.encodePages();
    return state.file.take();
}

// Stops at the first failure and returns only the error, so no partly filled file comes out.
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
        if (auto error = writer.addRow(std::get<std::size_t>(added), rows[i]))
            return WriteError{"row " + std::to_string(i + 1) + ": " + error->message};
    }
    return writer.finish();
}

} // namespace jet
