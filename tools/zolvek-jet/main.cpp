// zolvek-jet: what our Jet reader sees in a database file.
//   zolvek-jet [--password-file F] info FILE
//   zolvek-jet [--password-file F] tables FILE
//   zolvek-jet [--password-file F] export FILE TABLE
//   zolvek-jet [--password-file F] index FILE TABLE INDEX
//   zolvek-jet [--password-file F] find [--scan] FILE TABLE COLUMN VALUE

#include "jet/database/database.h"
#include "export_format.h"
#include "jet/file/utf8.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A failure while opening or reading the database ends with 1. Status 2 is for a wrong command
// line or an unreadable password file, both found before the database is opened.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] = "usage: zolvek-jet [--password-file FILE] info DATABASE\n"
                      "       zolvek-jet [--password-file FILE] tables DATABASE\n"
                      "       zolvek-jet [--password-file FILE] export DATABASE TABLE\n"
                      "       zolvek-jet [--password-file FILE] index DATABASE TABLE INDEX\n"
                      "       zolvek-jet [--password-file FILE] find [--scan] DATABASE TABLE COLUMN VALUE\n"
                      "info prints the file's format and how its pages are encoded or encrypted.\n"
                      "index prints the index's entries in order: key bytes in hex, data page, row.\n"
                      "find prints the header and the first row whose COLUMN equals VALUE, as the\n"
                      "price checker's look-up finds it, and says on standard error how it searched.\n"
                      "The password file's first line is the database password (UTF-8).\n";

// Prints one line, with the page for a Damaged error alone and the detail when there is one, and
// returns the exit status, so that callers can end with return fail(e).
int fail(const jet::Error& e) {
    std::cerr << "zolvek-jet: " << jet::errorKindName(e.kind);
    if (e.kind == jet::ErrorKind::Damaged)
        std::cerr << " at page " << e.page;
    if (!e.detail.empty())
        std::cerr << ": " << e.detail;
    std::cerr << '\n';
    return kExitFailure;
}

// A wrong password, in the words of what to do about it.
jet::Error passwordFailure(const std::u16string& password) {
    // The page number 0 is a filler that fail does not print for this kind. An empty password
    // covers both a missing --password-file and a file whose first line is empty.
    return jet::Error{jet::ErrorKind::WrongPassword, 0,
                      password.empty() ? "the database has a password; give it with --password-file FILE"
                                       : "the password in the password file is not the database's "
                                         "(letter case matters)"};
}

// The first line of the file, without its line end.
bool readPasswordFile(const std::string& path, std::u16string& password) {
    // Binary mode leaves a carriage return in place on every platform, so the stripping below
    // works the same everywhere.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    // An empty file leaves line empty and still counts as read: the password is then empty, as it
    // is without the option.
    std::getline(in, line);
    // getline has taken the newline off; a file with CRLF line ends leaves one carriage return,
    // which would otherwise become part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    password = jet::fromUtf8(line);
    return true;
}

// A version that formatOf does not know gives a null format and the label "?". The cast to
// unsigned makes the version print as a number even where its type is a single byte, which the
// stream would write as a character.
int printInfo(const jet::Database& db) {
    const jet::Header& h = db.header();
    const jet::Format* format = jet::formatOf(h.version);
    std::cout << "format\t" << (format ? format->label : "?") << "\nversion\t" << unsigned(h.version)
              << "\nencryption\t" << (h.encryption.empty() ? "none" : h.encryption) << '\n';
    return 0;
}

int listTables(jet::Database& db) {
    auto names = db.tableNames();
    // failure points to the error the result holds, or is null. It has to be asked first, because
    // std::get throws when the result holds the other alternative.
    if (auto* e = jet::failure(names))
        return fail(*e);
    // Names are escaped like text values, so a name with a newline in it still takes one line of
    // output.
    for (const auto& name : std::get<std::vector<std::u16string>>(names))
        std::cout << zolvekjet::escapeText(name) << '\n';
    return 0;
}

int exportTable(jet::Database& db, const std::string& tableName) {
    auto table = db.table(jet::fromUtf8(tableName));
    if (auto* e = jet::failure(table))
        return fail(*e);
    const auto& info = std::get<jet::TableInfo>(table);
    std::cout << zolvekjet::formatHeaderLine(info);
    // Each row is printed as the scan delivers it, so a large table is not gathered here first.
    // The price is that a failure in the middle leaves the header and the earlier rows on standard
    // output; the exit status tells that the export is incomplete.
    const jet::Error e = db.scan(info, [&](const jet::Row& row) {
        std::cout << zolvekjet::formatRowLine(row, info);
        return true;
    });
    // Pushes the rows out before an error message is written, so the message comes after the last
    // row that was read.
    std::cout.flush();
    if (e)
        return fail(e);
    return 0;
}

int printIndex(jet::Database& db, const std::string& tableName, const std::string& indexName) {
    auto table = db.table(jet::fromUtf8(tableName));
    if (auto* e = jet::failure(table))
        return fail(*e);
    static const char kHex[] = "0123456789abcdef";
    const jet::Error e =
        db.forEachIndexEntry(std::get<jet::TableInfo>(table), jet::fromUtf8(indexName),
                             [](std::span<const std::uint8_t> key, std::uint32_t page, std::uint8_t row) {
                                 std::string line;
                                 // Two digits a byte, the high half first: the bytes 7F 0A come
                                 // out as 7f0a. These digits are lower case, while binary fields
                                 // in an export are upper case.
                                 for (std::uint8_t b : key) {
                                     line += kHex[b >> 4];
                                     line += kHex[b & 15];
                                 }
                                 // row is a std::uint8_t, which the stream would write as a
                                 // character: without the cast, row 65 would print as A.
                                 std::cout << line << '\t' << page << '\t' << unsigned(row) << '\n';
                                 return true;
                             });
    std::cout.flush();
    if (e)
        return fail(e);
    return 0;
}

// args holds the table, the column and the value, in this order; main calls this after checking
// the argument count, so all three are there.
int findRow(jet::Database& db, const std::vector<std::string>& args, bool scan) {
    auto table = db.table(jet::fromUtf8(args[0]));
    if (auto* e = jet::failure(table))
        return fail(*e);
    const auto& info = std::get<jet::TableInfo>(table);
    // Asks for all the columns in the table's own order, because formatRowLine matches values to
    // columns by position and the header line uses the same order.
    std::vector<std::u16string> wanted;
    for (const auto& c : info.columns)
        wanted.push_back(c.name);
    // Has to come before findFirst, which does the search this setting is for.
    db.setUseIndexes(!scan);
    auto found = db.findFirst(info.name, jet::fromUtf8(args[1]), jet::fromUtf8(args[2]), wanted);
    if (auto* e = jet::failure(found))
        return fail(*e);
    // Read after the look-up, since it describes the latest search. It goes to standard error,
    // which leaves standard output to the header and the row.
    const jet::SearchRoute& route = db.lastRoute();
    if (!route.index.empty())
        std::cerr << "index " << jet::toUtf8(route.index) << '\n';
    else
        std::cerr << "scan: " << route.scanReason << '\n';
    std::cout << zolvekjet::formatHeaderLine(info);
    // No match is not an error: the header is printed alone and the exit status is still 0.
    if (const auto& row = std::get<std::optional<jet::Row>>(found))
        std::cout << zolvekjet::formatRowLine(*row, info);
    std::cout.flush();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Gives the C++ streams their own buffering, which helps a long export. It must run before any
    // output, and from then on output through stdio could come out of order with std::cout.
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args;
    std::u16string password;
    bool scan = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Counts as an option once find has been read, at any place after it. Elsewhere it lands
        // among the positional arguments, where it makes the count wrong and leads to the usage
        // text.
        if (a == "--scan" && !args.empty() && args[0] == "find") {
            scan = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // May stand anywhere on the command line; the path after it is consumed here and does not
        // count as a positional argument. When it is given twice, the later password replaces the
        // earlier one.
        if (a == "--password-file") {
            if (i + 1 >= argc) {
                std::cerr << kUsage;
                return kExitUsage;
            }
            if (!readPasswordFile(argv[++i], password)) {
                std::cerr << "zolvek-jet: cannot read the password file\n";
                return kExitUsage;
            }
            continue;
        }
        args.push_back(a);
    }
    // Each command is accepted with its exact number of arguments, the command word included. This
    // is what makes args[1] and the higher indexes below valid.
    const bool info = args.size() == 2 && args[0] == "info";
    const bool tables = args.size() == 2 && args[0] == "tables";
    const bool exporting = args.size() == 3 && args[0] == "export";
    const bool index = args.size() == 4 && args[0] == "index";
    const bool find = args.size() == 5 && args[0] == "find";
    if (!info && !tables && !exporting && !index && !find) {
        std::cerr << kUsage;
        return kExitUsage;
    }

    auto opened = jet::Database::openFile(args[1], password);
    // A wrong password gets a message that depends on whether one was given; other errors are
    // passed on as they are.
    if (auto* e = jet::failure(opened))
        return fail(e->kind == jet::ErrorKind::WrongPassword ? passwordFailure(password) : *e);
    // A reference into opened, which therefore has to live until the command is done.
    auto& db = std::get<jet::Database>(opened);
    if (info)
        return printInfo(db);
    if (index)
        return printIndex(db, args[2], args[3]);
    // Copies the arguments after the command and the file name, so in findRow the table is
    // args[0].
    if (find)
        return findRow(db, {args.begin() + 2, args.end()}, scan);
    // tables and export are the two commands left here, so one test tells them apart.
    return tables ? listTables(db) : exportTable(db, args[2]);
}
