/*
 * Calls the look-up function it is given for each table size, smaller first, prints each median
 * and collects it as a key=value figure. If one size fails, no figures are returned, though lines
 * already printed remain.
 */
#include "jet3indexed.h"

#include "median.h"

#include <cstdio>

std::optional<QString> jet3IndexedFigures(const IndexedLookups& lookups) {
    struct Size {
        int rows;
        const char* label;
        int runs;
    };
    // As many look-ups as the Jet 4.0 indexed figures take for these sizes.
    constexpr Size kSizes[] = {{100'000, "100k", 62}, {1'000'000, "1m", 42}};
    QStringList figures;
    for (const Size& size : kSizes) {
        const auto ms = lookups(size.rows, size.runs, {QStringLiteral("--format"), QStringLiteral("jet3")});
        if (!ms)
            return std::nullopt;
        std::printf("%7d rows, Access 97 indexed: look-up %.3f ms (median of %zu, found and not found)\n",
                    size.rows, median(*ms), ms->size());
        // Shows the line before the next, longer size starts, even when the output is piped.
        std::fflush(stdout);
        figures
            << QStringLiteral("jet3_idx_%1=%2").arg(QLatin1String(size.label)).arg(median(*ms), 0, 'f', 3);
    }
    return figures.join(QLatin1Char(' '));
}
