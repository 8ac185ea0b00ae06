#pragma once

// Walks a table's live rows in file order: its data pages in page order within its usage map,
// rows in offset-table order, deleted rows skipped, overflow rows followed to where they live.

#include "data_page.h"
#include "jet/file/page_reader.h"
#include "row_view.h"
#include "table_info.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

namespace jet {

// visit gets each row and the number of the page it lies on; it returns false to stop.
using RowVisitor = std::function<bool(const RowView& row, std::uint32_t page)>;

// Pages that readRowAt's view points into.
struct RowPages {
    Page page;
    Page overflow;
};

// The live row that an index entry names. nullopt: the page is not a data page of the table,
// the row is missing or deleted. The view points into pages; at is the page the row lies on.
Result<std::optional<RowView>> readRowAt(PageReader& pages, const TableInfo& table, std::uint32_t page,
                                         std::uint16_t row, RowPages& buffers, std::uint32_t& at);

Error forEachRow(PageReader& pages, const TableInfo& table, const RowVisitor& visit, std::stop_token stop);

// forEachRow with the visitor inlined into the walk: for a look-up's scan, which visits every
// row of a table.
template <typename Visit>
Error scanRows(PageReader& pages, const TableInfo& table, Visit&& visit, std::stop_token stop);

namespace scan_detail {

// Pages read with one call while scanning; big enough to keep system calls few.
constexpr std::uint32_t kRunPages = 32;

// The runs of list from its page at, as many as one read of runs takes and the buffer of
// bufferPages holds. A run that lies outside the file (pageCount pages) is taken alone, so
// that it fails on its own after the runs before it were scanned. Returns the runs taken.
std::size_t nextRuns(const std::vector<std::uint32_t>& list, std::size_t at, std::size_t bufferPages,
                     std::uint32_t pageCount, std::span<PageRun> runs);

// The pages a table's usage map names, and a buffer for reading them in runs.
struct TablePages {
    std::vector<std::uint32_t> list;
    std::unique_ptr<std::uint8_t[]> run; // not zeroed: every byte is read before it is used
    std::size_t runPages = 0;
};
Error tablePages(PageReader& pages, const TableInfo& table, TablePages& out);

// A page of the usage map that is not a data page of the table: passed over, or damage.
Error checkPassedOver(PageReader& pages, const TableInfo& table, Bytes page, std::uint32_t number,
                      Page& scratch);

// A row whose slot is an overflow pointer: the real row's view; at becomes its page.
Result<RowView> crackOverflow(PageReader& pages, const TableInfo& table, RowSlot slot, std::uint32_t number,
                              Page& overflow, std::uint32_t& at);

Error offsetsOutOfOrder(std::uint32_t page);
Error rowDoesNotFit(std::uint32_t page);
Error stopped();

} // namespace scan_detail

namespace scan_detail {

// The rows of one page the table's usage map names, each live one to visit; keepGoing becomes
// false when visit asks to stop.
template <typename Visit>
Error visitPageRows(PageReader& pages, const TableInfo& table, Bytes page, std::uint32_t number,
                    Page& overflow, Page& other, Visit& visit, bool& keepGoing) {
    const Format& format = pages.format();
    const std::size_t pageSize = format.pageSize;
    const std::size_t offsets = format.dataPage.rowOffsets;
    if (!isDataPageOf(page, table.definitionPage))
        return checkPassedOver(pages, table, page, number, other);
    // The offset table as rowSlot() reads it, walked once: row r ends where row r - 1 starts,
    // and each start must lie past the table and before that end.
    const std::uint16_t rows = rowCount(page, format);
    const std::size_t tableEnd = offsets + std::size_t(rows) * data_page::kRowOffsetSize;
    if (rows != 0 && tableEnd > pageSize)
        return offsetsOutOfOrder(number);
    const std::uint8_t* entry = page.data() + offsets;
    std::size_t end = pageSize;
    for (std::uint16_t r = 0; r < rows; ++r, entry += data_page::kRowOffsetSize) {
        const auto raw = static_cast<std::uint16_t>(entry[0] | entry[1] << 8);
        const std::size_t start = raw & data_page::kRowOffsetMask;
        if (start < tableEnd || start > end)
            return offsetsOutOfOrder(number);
        const Bytes bytes = page.subspan(start, end - start);
        end = start;
        if ((raw & data_page::kRowDeleted) != 0)
            continue;
        if ((raw & data_page::kRowOverflow) != 0) {
            std::uint32_t at = number;
            auto real = crackOverflow(pages, table, RowSlot{bytes, false, true}, number, overflow, at);
            if (auto* e = std::get_if<Error>(&real))
                return *e;
            keepGoing = visit(std::get<RowView>(real), at);
        } else {
            const auto view = RowView::crack(bytes, format, table.variableColumnCount > 0);
            if (!view)
                return rowDoesNotFit(number);
            keepGoing = visit(*view, number);
        }
        if (!keepGoing)
            return {};
    }
    return {};
}

} // namespace scan_detail

template <typename Visit>
Error scanRows(PageReader& pages, const TableInfo& table, Visit&& visit, std::stop_token stop) {
    scan_detail::TablePages mapped;
    if (Error e = scan_detail::tablePages(pages, table, mapped))
        return e;
    const std::vector<std::uint32_t>& list = mapped.list;
    const std::size_t pageSize = pages.pageSize();
    const std::span<std::uint8_t> buffer(mapped.run.get(), mapped.runPages * pageSize);

    Page overflow;
    Page other;
    std::array<PageRun, PageReader::kRunsAtOnce> runs;
    // Runs that are not next to each other are read at once; after such a read fails, run by
    // run, so that the rows before the failing run are scanned and the failure names its page.
    bool atOnce = true;
    for (std::size_t i = 0; i < list.size();) {
        if (stop.stop_requested())
            return scan_detail::stopped();
        const std::span<PageRun> wanted = std::span(runs).first(atOnce ? runs.size() : 1);
        const std::size_t taken = scan_detail::nextRuns(list, i, mapped.runPages, pages.pageCount(), wanted);
        if (taken > 1) {
            if (pages.readRuns(std::span(runs.data(), taken), buffer)) {
                atOnce = false;
                continue;
            }
        } else if (Error e = pages.readRun(runs[0].first, runs[0].count, buffer)) {
            return e;
        }
        std::size_t slot = 0;
        for (std::size_t run = 0; run < taken; ++run) {
            for (std::uint32_t p = 0; p < runs[run].count; ++p, ++slot) {
                const Bytes page = Bytes(buffer).subspan(slot * pageSize, pageSize);
                bool keepGoing = true;
                if (Error e = scan_detail::visitPageRows(pages, table, page, runs[run].first + p, overflow,
                                                         other, visit, keepGoing))
                    return e;
                if (!keepGoing)
                    return {};
            }
            i += runs[run].count;
        }
    }
    return {};
}

} // namespace jet
