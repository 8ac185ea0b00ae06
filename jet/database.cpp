/*
 * Opens a database from a file or from bytes, checks the password against the first page, and then
 * lists tables, reads their definitions and walks their rows. Both open calls meet in
 * fromSource(), which builds the State only once the header is decoded and the password matches.
 * Table look-ups go through a catalog that is read on first use and kept in State. Row callbacks
 * can only continue or stop, so scan() and findFirst() carry decoding errors out in a captured
 * variable and check it after the walk.
 */
#include "database.h"

#include "case_fold.h"
#include "catalog.h"
#include "name_match.h"
#include "page_reader.h"
#include "table_definition.h"
#include "table_rows.h"
#include "text.h"
#include "value_decode.h"

namespace jet {

struct Database::State {
    // Has to stay declared before pages: members are initialised in declaration order, and the
    // constructor passes this member's databaseKey to the PageReader.
    Header header;
    PageReader pages;
    // Empty until the first successful read, which keeps "not read yet" apart from a catalog
    // without tables.
    std::optional<std::vector<CatalogEntry>> catalog;

    State(Header h, std::unique_ptr<PageSource> source)
        : header(std::move(h)), pages(std::move(source), header.databaseKey, kJet4Format) {}

    // Reads the catalog once and then hands out a pointer to the kept copy, which State owns. A
    // failed read is not kept, so the next call tries again.
    Result<const std::vector<CatalogEntry>*> tables() {
        if (!catalog) {
            auto read = readCatalogTables(pages);
            if (auto* e = std::get_if<Error>(&read))
                return *e;
            catalog = std::move(std::get<std::vector<CatalogEntry>>(read));
        }
        return &*catalog;
    }
};

namespace {

// Both a missing file and a wrong password give exactly this.
Error notFound() {
    return Error{ErrorKind::NotFound, 0, "file not found"};
}

Result<Header> readHeader(PageSource& source) {
    // A file shorter than a page gives a shorter buffer, so the header can still be looked at
    // before the length is judged.
    std::vector<std::uint8_t> page0(
        static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kPageSize)));
    if (Error e = source.read(0, page0))
        return e;
    auto header = decodeHeader(page0);
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    // Checked after decoding, so an error from decodeHeader() is reported first and Truncated is
    // left for a short file whose header does decode.
    if (page0.size() < kPageSize)
        return Error{ErrorKind::Truncated, 0, "the file ends inside its first page"};
    return std::get<Header>(header);
}

} // namespace

// These are defaulted here and not in the header because unique_ptr needs the complete State to
// destroy it.
Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::Database(std::unique_ptr<State> state) : d(std::move(state)) {}

Result<Database> Database::openFile(const std::string& path, const std::u16string& password) {
    auto source = openFileSource(path);
    if (auto* e = std::get_if<Error>(&source))
        return *e;
    return fromSource(std::move(std::get<std::unique_ptr<PageSource>>(source)), password);
}

Result<Database> Database::openBytes(std::vector<std::uint8_t> bytes, const std::u16string& password) {
    return fromSource(memorySource(std::move(bytes)), password);
}

Result<Database> Database::fromSource(std::unique_ptr<PageSource> source, const std::u16string& password) {
    auto header = readHeader(*source);
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    // The wrong password is answered with the same error value that a closed Database gives, so
    // the caller learns nothing more from it.
    if (!passwordMatches(std::get<Header>(header), password))
        return notFound();
    // The header is moved only now, after the password check has read it, and the source passes to
    // the State's PageReader.
    return Database(std::make_unique<State>(std::move(std::get<Header>(header)), std::move(source)));
}

// Takes the same steps as opening but builds no State, so the source is released on return and the
// catalog is not read.
Error Database::checkPassword(const std::string& path, const std::u16string& password) {
    auto source = openFileSource(path);
    if (auto* e = std::get_if<Error>(&source))
        return *e;
    auto header = readHeader(*std::get<std::unique_ptr<PageSource>>(source));
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    if (!passwordMatches(std::get<Header>(header), password))
        return Error{ErrorKind::WrongPassword, 0, "wrong password"};
    // A default Error tests false, which is how success is reported.
    return {};
}

// A default-constructed or moved-from Database has no State; the static empty header gives the
// returned reference something to refer to that outlives the call.
const Header& Database::header() const {
    static const Header closed;
    return d ? d->header : closed;
}

Result<std::vector<std::u16string>> Database::tableNames() {
    if (!d)
        return notFound();
    auto entries = d->tables();
    if (auto* e = std::get_if<Error>(&entries))
        return *e;
    std::vector<std::u16string> names;
    for (const auto& entry : *std::get<const std::vector<CatalogEntry>*>(entries)) {
        if (!entry.systemTable)
            names.push_back(entry.name);
    }
    return names;
}

// The first catalog entry that matches wins. Only the catalog is kept, so the definition is read
// through the PageReader again on each call.
Result<TableInfo> Database::table(std::u16string_view name) {
    if (!d)
        return notFound();
    auto entries = d->tables();
    if (auto* e = std::get_if<Error>(&entries))
        return *e;
    for (const auto& entry : *std::get<const std::vector<CatalogEntry>*>(entries)) {
        if (sameName(entry.name, name)) {
            auto t = readTableDefinition(d->pages, entry.definitionPage, entry.name);
            // The table counts as a system table if either its definition or its catalog entry
            // says so. An Error in t skips this and is returned as it is.
            if (auto* info = std::get_if<TableInfo>(&t))
                info->systemTable = info->systemTable || entry.systemTable;
            return t;
        }
    }
    return Error{ErrorKind::NoSuchTable, 0, "no such table"};
}

Error Database::scan(const TableInfo& table, const std::function<bool(const Row&)>& visit,
                     std::stop_token stop) {
    if (!d)
        return notFound();
    // One Row is reused for the whole walk and overwritten by the next row, so visit has to copy
    // whatever it wants to keep.
    Row values(table.columns.size());
    Error failed;
    const Error e = forEachRow(
        d->pages, table,
        [&](const RowView& row, std::uint32_t page) {
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                auto v = decodeValue(d->pages, table.columns[i], row, page);
                if (auto* err = std::get_if<Error>(&v)) {
                    // Returning false looks the same to forEachRow() as visit asking to stop;
                    // failed is what tells the two apart afterwards.
                    failed = *err;
                    return false;
                }
                values[i] = std::move(std::get<Value>(v));
            }
            return visit(values);
        },
        stop);
    return failed ? failed : e;
}

// Resolves all column names before the walk, so an unknown name in wanted is an error even if no
// row would match. A name given twice yields its value twice. With wanted empty, a match gives an
// empty Row, which differs from the nullopt of no match.
Result<std::optional<Row>> Database::findFirst(std::u16string_view tableName, std::u16string_view columnName,
                                               std::u16string_view value,
                                               std::span<const std::u16string> wanted, std::stop_token stop) {
    auto t = table(tableName);
    if (auto* e = std::get_if<Error>(&t))
        return *e;
    const TableInfo& info = std::get<TableInfo>(t);
    const ColumnInfo* key = findColumn(info, columnName);
    if (!key)
        return Error{ErrorKind::NoSuchColumn, 0, "no such column"};
    if (key->type != ColumnType::Text && key->type != ColumnType::Memo)
        return Error{ErrorKind::WrongColumnType, 0, "the column does not hold text"};
    std::vector<const ColumnInfo*> columns;
    for (const auto& name : wanted) {
        const ColumnInfo* c = findColumn(info, name);
        if (!c)
            return Error{ErrorKind::NoSuchColumn, 0, "no such column"};
        columns.push_back(c);
    }

    // The two forms of the search value serve different columns: folded is compared with decoded
    // Memo text, matcher with the stored bytes of a Text column.
    const std::u16string folded = foldCase(value);
    const TextMatcher matcher(value);
    std::optional<Row> found;
    Error failed;
    // Fills out completely before setting found, so a value that fails to decode leaves found
    // empty and only failed set.
    const auto decodeMatch = [&](const RowView& row, std::uint32_t page) {
        Row out;
        for (const ColumnInfo* c : columns) {
            auto v = decodeValue(d->pages, *c, row, page);
            if (auto* err = std::get_if<Error>(&v)) {
                failed = *err;
                return;
            }
            out.push_back(std::move(std::get<Value>(v)));
        }
        found = std::move(out);
    };
    const Error e = forEachRow(
        d->pages, info,
        [&](const RowView& row, std::uint32_t page) {
            if (key->type == ColumnType::Text) {
                // The fast path: compare the stored bytes, decode nothing else.
                const auto stored = row.bytes(*key);
                // A row with no stored bytes for the key is passed over, so a null never matches,
                // not even an empty search value.
                if (!stored || !matcher.matches(*stored))
                    return true;
            } else {
                // Memo text has to be decoded before it can be compared, so here an unreadable
                // value ends the search even in a row that might not have matched.
                auto v = decodeValue(d->pages, *key, row, page);
                if (auto* err = std::get_if<Error>(&v)) {
                    failed = *err;
                    return false;
                }
                const auto& memo = std::get<Value>(v);
                if (memo.isNull() || foldCase(memo.text) != folded)
                    return true;
            }
            decodeMatch(row, page);
            // Stops at the first match, whether or not decodeMatch succeeded; the checks below
            // sort out which it was.
            return false;
        },
        stop);
    // The decoding error is tested before the walk's own result, so it is the one reported if both
    // are set. An empty found is reached only when neither failed.
    if (failed)
        return failed;
    if (e)
        return e;
    return found;
}

} // namespace jet
