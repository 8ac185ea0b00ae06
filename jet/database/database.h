#pragma once

// A Jet 3 (Access 97), Jet 4.0 (Access 2000-2003) or Access 2007-2019 (.accdb, encrypted or
// not) database opened read-only. Every failure comes back as an Error value; nothing
// throws out of these calls. One Database is used by one thread at a time; separate objects
// share nothing and may be used on separate threads.

#include "jet/file/error.h"
#include "jet/file/format.h"
#include "jet/file/header.h"
#include "jet/index/lookup_plan.h"
#include "jet/read/table_info.h"
#include "jet/read/value.h"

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

// Ends the detail of a failure met while the file changed size under the read.
inline constexpr const char* kChangedWhileRead = " (the file changed while it was read)";

class Database {
public:
    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    // Reads pages with pread as needed. A file with a database password (or an .accdb file
    // encrypted under one) opens only with that exact password; a wrong one fails with
    // ErrorKind::WrongPassword (the access layer shows it to its callers as a missing file, as
    // Jet does). An encrypted .accdb's derived key is kept in memory for the next open of the
    // same file with the same password, and so is the refusal of a wrong one. A stop request
    // ends the password's derivation with ErrorKind::Cancelled.
    static Result<Database> openFile(const std::string& path, const std::u16string& password,
                                     std::stop_token stop = {});
    // The same over a copy of the file held in memory.
    static Result<Database> openBytes(std::vector<std::uint8_t> bytes, const std::u16string& password);

    // Checks only the header: ErrorKind::WrongPassword for a wrong password, as opening gives.
    // Never reveals the stored password.
    static Error checkPassword(const std::string& path, const std::u16string& password);

    const Header& header() const;

    // User tables (not system tables), in catalog order.
    Result<std::vector<std::u16string>> tableNames();
    // Table names match case-insensitively, as in Jet. Like findFirst, reads a file that changed
    // size under it afresh, once.
    Result<TableInfo> table(std::u16string_view name);
    // The names of the table's columns in order, as table() gives them, without a copy of the rest.
    Result<std::vector<std::u16string>> columnNames(std::u16string_view table);

    // Every live row in file order (data pages in page order within the table's usage map).
    // visit returns false to stop early. A stop request ends the scan with ErrorKind::Cancelled.
    // A Damaged failure met while the file changed size says so (kChangedWhileRead).
    Error scan(const TableInfo& table, const std::function<bool(const Row&)>& visit,
               std::stop_token stop = {});

    // The first row, in scan order, whose column `column` equals `value`, returning the values
    // of `wanted` in that order. Text compares ignoring letter case (Jet's General sort order);
    // on a number column the value must read as a number (WrongColumnType otherwise, as Jet's
    // type mismatch) and equals rows holding that number. An ascending index that begins with
    // the column answers where its keys are known; the answer is the scan's in every case.
    // Only the matching row is decoded. nullopt: no row matches. A file opened by path that
    // fails as damaged while it changes under the read is opened afresh and read once more.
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
    // After a Damaged failure of a file opened by path, or a table or column the catalog read at
    // the open no longer leads to (the first pages are read at the open; the file was replaced
    // since): when the file, opened afresh, has another size than it had (a share that still
    // reported the old size, a file grown or restored meanwhile), marks the failure as met on a changing file and, if the fresh file
    // opens with the same password, reads on from it. true: retry on the fresh file.
    bool reopenIfChanged(Error& failure);
    // The table's definition as this object keeps it (valid until the next table asked for or
    // the next fresh open).
    Result<const TableInfo*> tableRef(std::u16string_view name);
    Result<const TableInfo*> tableOnce(std::u16string_view name);
    Result<std::optional<Row>> findFirstOnce(std::u16string_view table, std::u16string_view column,
                                             std::u16string_view value, std::span<const std::u16string> wanted,
                                             std::stop_token stop);
    Result<const TableInfo*> tableWithColumn(std::u16string_view table, std::u16string_view column);
    static Result<Database> fromSource(std::unique_ptr<PageSource> source, const std::u16string& password,
                                       std::stop_token stop = {});
    std::unique_ptr<State> d;
};

} // namespace jet
