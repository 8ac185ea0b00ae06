#include "producttableguess.h"

#include <map>

namespace zolvek::check {

namespace {

// Rows read from each table: enough to tell a barcode column, few enough to stay quick.
constexpr int sampledRows = 200;

// EAN-8, UPC-A, EAN-13 and ITF-14 are 8 to 14 digits; shops' own codes are often shorter.
bool looksLikeBarcode(const std::u16string& text) {
    std::size_t digits = 0;
    for (const char16_t c : text) {
        if (c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            return false;
        ++digits;
    }
    return digits >= 6 && digits <= 14;
}

} // namespace

std::optional<ProductTableGuess> guessProductTable(jet::Database& database,
                                                   const std::vector<std::u16string>& tables) {
    std::optional<ProductTableGuess> best;
    int bestCount = 0;
    for (const std::u16string& name : tables) {
        jet::Result<jet::TableInfo> found = database.table(name);
        const auto* table = std::get_if<jet::TableInfo>(&found);
        if (!table)
            continue;
        // Per text column: values read, and values that are barcodes.
        std::map<std::size_t, std::pair<int, int>> counts;
        int rows = 0;
        const jet::Error error = database.scan(*table, [&](const jet::Row& row) {
            for (std::size_t i = 0; i < row.size() && i < table->columns.size(); ++i) {
                if (row[i].kind != jet::Value::Kind::Text || row[i].text.empty())
                    continue;
                auto& [read, barcodes] = counts[i];
                ++read;
                if (looksLikeBarcode(row[i].text))
                    ++barcodes;
            }
            return ++rows < sampledRows;
        });
        if (error && error.kind != jet::ErrorKind::Cancelled && rows == 0)
            continue;
        for (const auto& [column, count] : counts) {
            const auto& [read, barcodes] = count;
            // Mostly barcodes: a name or a note column holds few or none.
            if (barcodes * 10 < read * 8 || barcodes <= bestCount)
                continue;
            bestCount = barcodes;
            best = ProductTableGuess{QString::fromStdU16String(name),
                                     QString::fromStdU16String(table->columns[column].name)};
        }
    }
    return best;
}

} // namespace zolvek::check
