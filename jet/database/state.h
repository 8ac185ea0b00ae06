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

// Both a missing file and a wrong password give exactly this.
inline Error notFound() {
    return Error{ErrorKind::NotFound, 0, "file not found"};
}

} // namespace jet
