// ReadList and WriteList on 100 000 short items in a shuffled order, into an unsorted and a
// sorted list box. Runs headless unless QT_QPA_PLATFORM says otherwise.

#include "ayarlarkayit.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int itemCount = 100'000;

// Short items like barcodes and product names, shuffled so that a sorted list box must place
// every one of them.
QStringList shortItems() {
    QStringList items;
    items.reserve(itemCount);
    for (int i = 0; i < itemCount; ++i)
        items.append(QStringLiteral("Ürün %1").arg(i, 6, 10, QLatin1Char('0')));
    // A fixed seed gives the same order on every run, so timings stay comparable.
    QRandomGenerator random(2026);
    // Fisher-Yates from the end: bounded(i + 1) yields 0 to i, so an item may also stay where it
    // is.
    for (qsizetype i = items.size() - 1; i > 0; --i)
        items.swapItemsAt(i, static_cast<qsizetype>(random.bounded(static_cast<quint32>(i + 1))));
    return items;
}

// Writes the items as UTF-8 lines ending in CR LF. If the file cannot be opened the path is
// returned all the same, and the count check in readList() reports it.
QString listFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("liste.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& item : shortItems())
            file.write(item.toUtf8() + "\r\n");
    }
    // The QFile closes as it goes out of scope, so the text is written out before anyone reads the
    // path.
    return path;
}

// Times ReadList into a fresh list box on each iteration; the file is made once, outside the
// timing.
void readList(benchmark::State& state, bool sorted, Qt::SortOrder order = Qt::AscendingOrder) {
    QTemporaryDir dir;
    const QString path = listFile(dir);
    for (auto _ : state) {
        QListWidget list;
        // The box is still empty, so this only records the order that the sorted inserts will
        // follow; setSortingEnabled() takes no order itself.
        list.sortItems(order);
        list.setSortingEnabled(sorted);
        ayarlarkayit::ReadList(&list, path);
        if (list.count() != itemCount)
            state.SkipWithError("items missing");
        state.PauseTiming(); // the list box's own clean-up is not ReadList's
        list.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}

// The box is filled before the loop, so that sorting the items is not timed, only the writing.
void writeList(benchmark::State& state, bool sorted) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.txt"));
    QListWidget list;
    list.setSortingEnabled(sorted);
    list.addItems(shortItems());
    for (auto _ : state)
        ayarlarkayit::WriteList(&list, path);
    // Each item has six digits and so the same length: 15 bytes with the two-byte Ü and ü and the
    // line end, 1 500 000 in all. Every iteration writes to the same path, so text appended
    // instead of replaced would show here too.
    if (QFile(path).size() != itemCount * qint64(QByteArray("Ürün 000000\r\n").size()))
        state.SkipWithError("file incomplete");
    state.SetItemsProcessed(state.iterations() * itemCount);
}

void BM_ReadListUnsorted(benchmark::State& state) {
    readList(state, false);
}
void BM_ReadListSorted(benchmark::State& state) {
    readList(state, true);
}
void BM_ReadListSortedDescending(benchmark::State& state) {
    readList(state, true, Qt::DescendingOrder);
}
void BM_WriteListUnsorted(benchmark::State& state) {
    writeList(state, false);
}
void BM_WriteListSorted(benchmark::State& state) {
    writeList(state, true);
}

// These lines only register the functions; they run from RunSpecifiedBenchmarks(), when the
// QApplication that list boxes need exists.
BENCHMARK(BM_ReadListUnsorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListSortedDescending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteListUnsorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteListSorted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A variable
    // set to an empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
