#pragma once

// Walks a table's live rows in file order: its data pages in page order within its usage map,
// rows in offset-table order, deleted rows skipped, overflow rows followed to where they live.

#include "data_page.h"
#include "table_info.h"
#include "jet/file/page_reader.h"
#include "row_view.h"

#include <functional>
#include <memory>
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

// The pages a table's usage map names, and a buffer for reading them in runs.
struct TablePages {
    std::vector<std::uint32_t> list;
    std::unique_ptr<std::uint8_t[]> run; // not zeroed: every byte is read before it is used
    std::size_t runPages = 0;
};
Error tablePages(PageReader& pages, const TableInfo& table, TablePages& out);

// A page of the usage map that is not a data page of the table: passed over, or damage.
Error checkPassedOver(PageReader& pages, Bytes page, std::uint32_t number, Page& scratch);

// A row whose slot is an overflow pointer: the real row's view; at becomes its page.
Result<RowView> crackOverflow(PageReader& pages, const TableInfo& table, RowSlot slot, std::uint32_t number,
                              Page& overflow, std::uint32_t& at);

Error offsetsOutOfOrder(std::uint32_t page);
Error rowDoesNotFit(std::uint32_t page);
Error stopped();

} // namespace scan_detail

template <typename Visit>
Error scanRows(PageReader& pages, const TableInfo& table, Visit&& visit, std::stop_token stop) {
    scan_detail::TablePages mapped;
    if (Error e = scan_detail::tablePages(pages, table, mapped))
        return e;
    const std::vector<std::uint32_t>& list = mapped.list;
    const Format& format = pages.format();
    const std::size_t pageSize = format.pageSize;
    const std::size_t offsets = format.dataPage.rowOffsets;
    const bool hasVariable = table.variableColumnCount > 0;
    const std::uint32_t owner = table.definitionPage;

    Page overflow;
    Page other;
    for (std::size_t i = 0; i < list.size();) {
        std::uint32_t count = 1;
        while (count < mapped.runPages && i + count < list.size() && list[i + count] == list[i] + count)
            ++count;
        if (stop.stop_requested())
            return scan_detail::stopped();
        const std::span<std::uint8_t> run(mapped.run.get(), mapped.runPages * pageSize);
        if (Error e = pages.readRun(list[i], count, run))
            return e;

        for (std::uint32_t p = 0; p < count; ++p) {
            const std::uint32_t number = list[i] + p;
            const Bytes page = Bytes(run).subspan(std::size_t(p) * pageSize, pageSize);
            if (!isDataPageOf(page, owner)) {
                if (Error e = scan_detail::checkPassedOver(pages, page, number, other))
                    return e;
                continue;
            }
            // The offset table as rowSlot() reads it, walked once: row r ends where row r - 1
            // starts, and each start must lie past the table and before that end.
            const std::uint16_t rows = rowCount(page, format);
            const std::size_t tableEnd = offsets + std::size_t(rows) * data_page::kRowOffsetSize;
            if (rows != 0 && tableEnd > pageSize)
                return scan_detail::offsetsOutOfOrder(number);
            const std::uint8_t* entry = page.data() + offsets;
            std::size_t end = pageSize;
            for (std::uint16_t r = 0; r < rows; ++r, entry += data_page::kRowOffsetSize) {
                const auto raw = static_cast<std::uint16_t>(entry[0] | entry[1] << 8);
                const std::size_t start = raw & data_page::kRowOffsetMask;
                if (start < tableEnd || start > end)
                    return scan_detail::offsetsOutOfOrder(number);
                const Bytes bytes = page.subspan(start, end - start);
                end = start;
                if ((raw & data_page::kRowDeleted) != 0)
                    continue;
                if ((raw & data_page::kRowOverflow) != 0) {
                    std::uint32_t at = number;
                    auto real = scan_detail::crackOverflow(pages, table, RowSlot{bytes, false, true}, number,
                                                           overflow, at);
                    if (auto* e = std::get_if<Error>(&real))
                        return *e;
                    if (!visit(std::get<RowView>(real), at))
                        return {};
                    continue;
                }
                const auto view = RowView::crack(bytes, format, hasVariable);
                if (!view)
                    return scan_detail::rowDoesNotFit(number);
                if (!visit(*view, number))
                    return {};
            }
        }
        i += count;
    }
    return {};
}

} // namespace jet
