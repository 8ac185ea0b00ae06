#include "table_rows.h"

#include "usage_map.h"

namespace jet {

namespace {

// An overflow row points at the real row, which does not point on again in files Jet writes.
constexpr int kMaxOverflowHops = 4;

struct Overflow {
    Page& page;
    std::uint32_t number = 0;
};

// Follows an overflow pointer to the row it names; the target usually carries the deleted flag
// so that plain scans pass over it.
Result<RowSlot> followOverflow(PageReader& pages, const TableInfo& table, RowSlot slot, std::uint32_t from,
                               Overflow& target) {
    for (int hop = 0; hop < kMaxOverflowHops; ++hop) {
        const auto pointer = readLE<std::uint32_t>(slot.bytes, 0);
        if (!pointer)
            return damaged(from, "overflow row too short");
        const std::uint32_t n = pointerPage(*pointer);
        if (Error e = pages.read(n, target.page))
            return e;
        target.number = n;
        if (!isDataPageOf(target.page, table.definitionPage))
            return damaged(n, "overflow row points outside the table");
        const auto next = rowSlot(target.page, pages.format(), pointerRow(*pointer));
        if (!next)
            return damaged(n, "overflow row points at a missing row");
        if (!next->overflow)
            return *next;
        slot = *next;
        from = n;
    }
    return damaged(from, "overflow rows form a chain");
}

// A live row slot's view, the overflow pointer followed; at becomes the page the row lies on.
Result<RowView> crackSlot(PageReader& pages, const TableInfo& table, RowSlot slot, std::uint32_t number,
                          Overflow& overflow, std::uint32_t& at) {
    at = number;
    if (slot.overflow) {
        auto real = followOverflow(pages, table, slot, number, overflow);
        if (auto* e = std::get_if<Error>(&real))
            return *e;
        slot = std::get<RowSlot>(real);
        at = overflow.number;
    }
    const auto view = RowView::crack(slot.bytes, pages.format(), table.variableColumnCount > 0);
    if (!view)
        return damaged(at, "row layout does not fit the row");
    return *view;
}

} // namespace

namespace scan_detail {

Error tablePages(PageReader& pages, const TableInfo& table, TablePages& out) {
    auto mapped = readUsageMap(pages, table.usageMap);
    if (auto* e = std::get_if<Error>(&mapped))
        return *e;
    out.list = std::move(std::get<std::vector<std::uint32_t>>(mapped));
    out.runPages = std::min<std::size_t>(kRunPages, std::max<std::size_t>(out.list.size(), 1));
    out.run.reset(new std::uint8_t[out.runPages * pages.pageSize()]);
    return {};
}

// In the Access-made files we checked (21 files, Jet 3 and Jet 4.0, every table including the
// system tables), each page a table's usage map names is a data page of that table; a page of
// another kind or of another table is still passed over, as Jet does not promise otherwise. A
// page that is no Jet page at all, or a data page whose table is no table definition, is damage:
// passing over it would lose its rows unseen, and a look-up would call a product that is there
// unknown.
//
// A page of the table's own index or its own definition is never one of its data pages: such a
// page in the map is one written over a data page (pages swapped, a page copied over another),
// and its rows are lost.
Error checkPassedOver(PageReader& pages, const TableInfo& table, Bytes page, std::uint32_t number,
                      Page& scratch) {
    if (!isJetPage(page))
        return damaged(number, "a page of the table is not a Jet page: overwritten or lost");
    const std::uint8_t type = page[data_page::kType];
    if (type == std::uint8_t(PageType::IndexNode) || type == std::uint8_t(PageType::IndexLeaf)) {
        if (readLE<std::uint32_t>(page, pages.format().indexPage.tablePage) == table.definitionPage)
            return damaged(number, "a page of the table's index stands where its data should be: "
                                   "pages swapped or overwritten");
        return {};
    }
    if (type == std::uint8_t(PageType::TableDefinition) && number == table.definitionPage)
        return damaged(number, "the table's definition is named among its data pages");
    if (type != std::uint8_t(PageType::Data))
        return {};
    const auto owner = dataPageOwner(page);
    if (!owner) // long values
        return {};
    if (*owner == 0 || *owner >= pages.pageCount())
        return damaged(number, "data page names a table definition outside the file");
    if (Error e = pages.read(*owner, scratch))
        return e;
    if (scratch[tdef::kType] != std::uint8_t(PageType::TableDefinition))
        return damaged(number, "data page names a table definition that is not one");
    return {};
}

Result<RowView> crackOverflow(PageReader& pages, const TableInfo& table, RowSlot slot, std::uint32_t number,
                              Page& overflow, std::uint32_t& at) {
    Overflow target{overflow};
    return crackSlot(pages, table, slot, number, target, at);
}

std::size_t nextRuns(const std::vector<std::uint32_t>& list, std::size_t at, std::size_t bufferPages,
                     std::uint32_t pageCount, std::span<PageRun> runs) {
    std::size_t taken = 0;
    std::size_t pagesTaken = 0;
    while (taken < runs.size() && at < list.size() && pagesTaken < bufferPages) {
        std::uint32_t count = 1;
        while (pagesTaken + count < bufferPages && at + count < list.size() &&
               list[at + count] == list[at] + count)
            ++count;
        const bool outside = list[at] >= pageCount || pageCount - list[at] < count;
        if (outside && taken > 0)
            break;
        runs[taken++] = {list[at], count};
        pagesTaken += count;
        at += count;
        if (outside)
            break;
    }
    return taken;
}

Error offsetsOutOfOrder(std::uint32_t page) {
    return damaged(page, "row offsets out of order");
}

Error rowDoesNotFit(std::uint32_t page) {
    return damaged(page, "row layout does not fit the row");
}

Error stopped() {
    return Error{ErrorKind::Cancelled, 0, "stopped"};
}

} // namespace scan_detail

Result<std::optional<RowView>> readRowAt(PageReader& pages, const TableInfo& table, std::uint32_t page,
                                         std::uint16_t row, RowPages& buffers, std::uint32_t& at) {
    if (Error e = pages.read(page, buffers.page))
        return e;
    if (!isDataPageOf(buffers.page, table.definitionPage))
        return std::optional<RowView>();
    auto slot = rowSlot(buffers.page, pages.format(), row);
    if (!slot || slot->deleted)
        return std::optional<RowView>();
    Overflow target{buffers.overflow};
    auto view = crackSlot(pages, table, *slot, page, target, at);
    if (auto* e = std::get_if<Error>(&view))
        return *e;
    return std::optional<RowView>(std::get<RowView>(view));
}

Error forEachRow(PageReader& pages, const TableInfo& table, const RowVisitor& visit, std::stop_token stop) {
    return scanRows(pages, table, visit, std::move(stop));
}

} // namespace jet
