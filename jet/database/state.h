#pragma once

// What an open Database holds: its header, its pages and the catalog once read.

#include "database.h"

#include "jet/file/page_reader.h"
#include "jet/file/text.h"
#include "jet/read/catalog.h"

#include <optional>
#include <vector>

namespace jet {

struct Database::State {
    Header header;
    PageReader pages;
    std::optional<std::vector<CatalogEntry>> catalog;
    SearchRoute route;
    std::optional<TableInfo> lastTable;
    bool useIndexes = true;
    // What a fresh open of the same file needs (openFile only; empty for bytes in memory), and
    // the size the file had when opened.
    std::string path;
    std::u16string password;
    std::uint64_t openedSize = 0;
    unsigned reopened = 0; // times the file was opened afresh after it changed

    // The header has been decoded, so its version is one formatOf() knows.
    // Jet's RC4 is keyed by the database key; an .accdb file's pages use cipher instead.
    State(Header h, std::unique_ptr<PageSource> source, FileHead head,
          std::shared_ptr<const office::PageCipher> cipher)
        : header(std::move(h)),
          pages(std::move(source),
                formatOf(header.version)->pageEncoding == Format::PageEncoding::JetRc4 ? header.databaseKey : 0,
                *formatOf(header.version), textEncoding(*formatOf(header.version), header.codePage),
                std::move(head)) {
        pages.setPageCipher(std::move(cipher));
    }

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

// What a Database that is not open answers.
inline Error notFound() {
    return Error{ErrorKind::NotFound, 0, "file not found"};
}

// A password that is not the file's; never says what the stored one is.
inline Error wrongPassword() {
    return Error{ErrorKind::WrongPassword, 0, "refused: not the file's own secret"};
}

} // namespace jet
