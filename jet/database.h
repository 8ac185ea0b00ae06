#pragma once

// A Jet 3 (Access 97) or Jet 4.0 (Access 2000-2003) database opened read-only. Every failure comes back as an Error value; nothing
// throws out of these calls. One Database is used by one thread at a time; separate objects
// share nothing and may be used on separate threads.

#include "error.h"
#include "format.h"
#include "header.h"
#include "value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace jet {

class PageSource;

struct ColumnInfo {
    std::u16string name;
    ColumnType type = ColumnType::Text;
    std::uint16_t number = 0;        // bit in the null mask
    std::uint16_t variableIndex = 0; // slot in the variable offset table
    std::uint16_t fixedOffset = 0;
    std::uint16_t length = 0; // bytes; 0 for Memo and OLE
    std::uint8_t flags = 0;
    std::uint8_t precision = 0;         // Numeric
    std::uint8_t scale = 0;             // Numeric
    std::uint16_t sortOrder = 0;        // Text and Memo: 0x409 General
    std::uint16_t sortOrderVersion = 0; // Text and Memo
    bool fixed() const { return (flags & column::kFlagFixed) != 0; }
};

struct IndexInfo {
    std::u16string name;
    std::vector<std::uint16_t> columns; // column numbers (ColumnInfo::number)
    std::vector<bool> ascending;        // per column
    bool primaryKey = false;
    bool unique = false;
    bool ignoreNulls = false;
    // The real index behind this one (several logical indexes may share one).
    std::uint32_t realIndex = 0;
    std::uint32_t rootPage = 0;  // first index page: a leaf (0x04) or a node (0x03)
    std::uint32_t usedPages = 0; // row pointer to the map of the index's pages
    // As stored; Access updates them now and then: the entries (often 0) and the distinct keys.
    std::uint32_t storedEntries = 0;
    std::uint32_t storedKeys = 0;
    bool backed = false; // false: the description names no real index
};

struct TableInfo {
    std::u16string name;
    std::uint32_t definitionPage = 0;
    std::uint32_t storedRowCount = 0; // as the definition says; scan() counts the real rows
    std::uint32_t usageMap = 0;       // row pointer to the map of the table's pages
    std::uint16_t variableColumnCount = 0;
    bool systemTable = false;
    std::vector<ColumnInfo> columns; // in column-number order
    std::vector<IndexInfo> indexes;
};

// The values of one row, in the order of TableInfo::columns.
using Row = std::vector<Value>;

// How the last findFirst went: through an index, or by scanning and why.
struct SearchRoute {
    std::u16string index;       // the index used; empty when the table was scanned
    std::string scanReason;     // why it scanned
    bool missConfirmed = false; // the index found nothing and a scan confirmed it
};

// What a look-up on a column will do on this file before any value is known.
struct LookupPlan {
    enum class WhyNot {
        None,
        Version,    // indexes of the file's format version are not read
        SortOrder,  // a text column in a sort order whose key codes are not known
        ColumnType, // no key codes are known for the column's type
        NoIndex,    // no ascending index begins with the column
        Damaged,    // the index's pages are damaged
        Mismatch,   // an entry does not lead to a row holding its key
    };
    std::u16string index; // the index the look-up uses; empty: it scans
    WhyNot why = WhyNot::None;
    std::string whyNot;          // why it scans, for people
    bool missTrusted = false;    // a miss through the index needs no scan
    std::uint64_t scanBytes = 0; // bytes a scan of the table reads
};

template <typename T> using Result = std::variant<T, Error>;

template <typename T> const Error* failure(const Result<T>& r) {
    return std::get_if<Error>(&r);
}

class Database {
public:
    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    // Reads pages with pread as needed. A file with a database password opens only with that
    // exact password; a wrong one fails with ErrorKind::NotFound, the same as a missing file.
    static Result<Database> openFile(const std::string& path, const std::u16string& password);
    // The same over a copy of the file held in memory.
    static Result<Database> openBytes(std::vector<std::uint8_t> bytes, const std::u16string& password);

    // Checks only the header: ErrorKind::WrongPassword for a wrong password, so that a diagnosis
    // can tell it from a missing file. Never reveals the stored password.
    static Error checkPassword(const std::string& path, const std::u16string& password);

    const Header& header() const;

    // User tables (not system tables), in catalog order.
    Result<std::vector<std::u16string>> tableNames();
    // Table names match case-insensitively, as in Jet.
    Result<TableInfo> table(std::u16string_view name);

    // Every live row in file order (data pages in page order within the table's usage map).
    // visit returns false to stop early. A stop request ends the scan with ErrorKind::Cancelled.
    Error scan(const TableInfo& table, const std::function<bool(const Row&)>& visit,
               std::stop_token stop = {});

    // The first row, in scan order, whose column `column` equals `value`, returning the values
    // of `wanted` in that order. Text compares ignoring letter case (Jet's General sort order);
    // on a number column the value must read as a number (WrongColumnType otherwise, as Jet's
    // type mismatch) and equals rows holding that number. An ascending index that begins with
    // the column answers where its keys are known; the answer is the scan's in every case.
    // Only the matching row is decoded. nullopt: no row matches.
    Result<std::optional<Row>> findFirst(std::u16string_view table, std::u16string_view column,
                                         std::u16string_view value, std::span<const std::u16string> wanted,
                                         std::stop_token stop = {});

    // Every leaf entry of the table's index `index` (matched case-insensitively) in index order:
    // the key bytes and the data row the entry names. visit returns false to stop.
    Error forEachIndexEntry(const TableInfo& table, std::u16string_view index,
                            const std::function<bool(std::span<const std::uint8_t> key, std::uint32_t page,
                                                     std::uint8_t row)>& visit);

    // false: findFirst always scans.
    void setUseIndexes(bool use);

    // How the last findFirst found its answer.
    const SearchRoute& lastRoute() const;

    // Whether a look-up on the column will go through an index, checked on a few of its entries.
    Result<LookupPlan> lookupPlan(std::u16string_view table, std::u16string_view column);

    // Bytes read from the file so far.
    std::uint64_t bytesRead() const;

private:
    struct State;
    explicit Database(std::unique_ptr<State> state);
    Result<TableInfo> tableWithColumn(std::u16string_view table, std::u16string_view column);
    static Result<Database> fromSource(std::unique_ptr<PageSource> source, const std::u16string& password);
    std::unique_ptr<State> d;
};

} // namespace jet
