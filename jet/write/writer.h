#pragma once

// Writes Jet 4.0 and Jet 3 (Access 97) databases: the catalog, user tables and their rows,
// optionally password-protected and with RC4-encoded pages. Used to make test databases; the
// product never writes a database.

#include "jet/file/bytes.h"
#include "jet/file/format.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace jet {

struct ColumnSpec {
    std::u16string name;
    ColumnType type = ColumnType::Text;
    // Text: the most UTF-16 code units a value may hold (1 to kMaxTextLength). Memo values may
    // hold up to kMaxMemoLength code units whatever this says; the other types ignore it.
    std::uint32_t maxLength = 255;
    // Numeric (Decimal): digits in all (1 to kMaxDecimalPrecision) and of them after the point.
    std::uint8_t precision = 18;
    std::uint8_t scale = 0;
};

// Decimal values are held in 64 bits here, which is enough for Access's default precision.
constexpr std::uint8_t kMaxDecimalPrecision = 18;

constexpr std::uint32_t kMaxTextLength = 255;
constexpr std::uint32_t kMaxMemoLength = 1 << 20;

enum class IndexKind {
    Plain,      // duplicates allowed
    Unique,     // no two rows with the same key; any number of nulls
    PrimaryKey, // unique, and no nulls
};

// An ascending index over one column of type Text, Long, Double or DateTime.
struct IndexSpec {
    std::u16string name;
    std::u16string column;
    IndexKind kind = IndexKind::Plain;
};

struct TableSpec {
    std::u16string name;
    std::vector<ColumnSpec> columns;
    std::vector<IndexSpec> indexes{};
};

// Jet 4.0 (Access 2000-2003), Jet 3 (Access 97), or Access 2007-2019 (.accdb), written as
// version 3 (Access 2010-2013): the oldest version whose password protection is agile AES
// encryption (Access 2007's is RC4) and that every Access from 2010 on opens as its own; the
// columns written need nothing of the later versions.
enum class FileFormat { Jet4, Jet3, Accdb };

// The layout table of a format the writer writes.
const Format& writerFormat(FileFormat format);

struct WriterOptions {
    FileFormat format = FileFormat::Jet4;
    // Empty: none. Jet: at most 20 UTF-16 code units, kept in the header. Accdb: at most 255,
    // the pages encrypted with agile AES-256 and SHA-512 under it.
    std::u16string password;
    // Jet: not 0, every page but the header is RC4-encoded with it. Accdb: the key the
    // encryption mixes into each page's block number (random when 0 and a password is given).
    std::uint32_t databaseKey = 0;
    double creationDate = 45000.0; // Jet 4.0: days since 1899-12-30; also masks the password
    bool compressText = false;     // Jet 4.0: Text and Memo columns use Jet's compressed Unicode
    // In the header. Jet 3 stores text, names and the password in it, one byte a character:
    // 1254 (Turkish) or 1252 (Western).
    std::uint16_t codePage = 1254;
};

// Currency as Jet stores it: the amount in ten-thousandths.
struct Currency {
    std::int64_t tenThousandths = 0;
};

// Decimal as Jet stores it: the digits without the point; the column's scale places it.
struct Decimal {
    std::int64_t unscaled = 0;
};

// A value to store: null, a whole number (Byte, Integer, Long), a double (Single, Double,
// DateTime), Currency, text (Text, Memo), bytes (OLE) or Decimal (Numeric).
using WriteValue = std::variant<std::monostate, std::int64_t, double, Currency, std::u16string,
                                std::vector<std::uint8_t>, Decimal>;
using WriteRow = std::vector<WriteValue>;

struct WriteError {
    std::string message;
};

// How a row is laid down, for files that show what Access leaves behind after edits.
enum class RowPlacement {
    Normal,
    Deleted,  // written, then flagged deleted (0xC000, as Access flags them); not counted
    Overflow, // on an overflow data page of the table, flagged deleted there, and reached through a
              // pointer row flagged overflow in the row's own place
};

// The key an index over a column of this type stores for the value, with text keys in the given
// layout (the file format's textKeys), or nullopt when no key is known for it (a type that cannot
// be indexed, or characters whose sort codes are not known).
std::optional<std::vector<std::uint8_t>> indexKey(ColumnType type, const WriteValue& value,
                                                  TextKeyLayout layout);

class DatabaseWriter {
public:
    // Fails on a password longer than 20 code units; for Jet 3 also on a code page the writer
    // does not know, compressed text, or a password character the code page lacks.
    static std::variant<DatabaseWriter, WriteError> create(const WriterOptions& options);

    DatabaseWriter(DatabaseWriter&&) noexcept;
    DatabaseWriter& operator=(DatabaseWriter&&) noexcept;
    ~DatabaseWriter();

    // Returns the table's number for addRow. Fails on an empty or duplicate name, a bad column
    // or index list, a definition that does not fit on one page, or (Jet 3) a name character
    // the code page lacks.
    std::variant<std::size_t, WriteError> addTable(const TableSpec& spec);
    // Fails, storing nothing, when a value does not suit its column (type, range, length, Jet 3:
    // a character the code page lacks) or has no index key, or a primary key's value is null.
    std::optional<WriteError> addRow(std::size_t table, const WriteRow& row,
                                     RowPlacement placement = RowPlacement::Normal);
    // The finished file; fails when it would pass 2 GB or two rows share a key in a unique index.
    // The writer is spent afterwards.
    std::variant<std::vector<std::uint8_t>, WriteError> finish();

private:
    struct State;
    explicit DatabaseWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// One table with all its rows, as a whole file.
std::variant<std::vector<std::uint8_t>, WriteError>
writeDatabase(const WriterOptions& options, const TableSpec& table, std::span<const WriteRow> rows);

// Writes the bytes to a temporary file beside path and renames it over path, so a failure
// leaves no partial file behind.
std::optional<WriteError> saveDatabaseFile(const std::string& path, Bytes bytes);

} // namespace jet
