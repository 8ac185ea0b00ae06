/*
 * Supplies the CSV for a product database and then alters one byte of the database built from it,
 * so that its barcode index misleads. The two functions belong together: the page numbers and
 * barcodes sought in the file hold only for exactly these rows. Each change first checks that the
 * file looks as expected, and reports a reason instead of writing when it does not.
 */
#include "indexbytefiles.h"

#include <QFile>

#include <vector>

namespace zolvek::testsupport {

QString indexByteCsv() {
    QString csv = QStringLiteral("barkod;urun;satis\n");
    for (int i = 1; i <= 3000; ++i)
        csv += QStringLiteral("869%1;Ürün %2;%3\n").arg(i, 10, 10, QLatin1Char('0')).arg(i).arg(i % 500 + 1);
    csv += QStringLiteral("8699999999999;FIRST;1.00\n8699999999999;LAST;9.99\n");
    return csv;
}

bool changeIndexByte(const QString& path, IndexByte which, QString* error) {
    constexpr qint64 kPageSize = 4096;
    const qint64 page = which == IndexByte::MergedEntries ? 61 : 62;
    constexpr qint64 kEntryMask = 27, kEntries = 0x1E0;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fail(file.errorString());
    if (which == IndexByte::RowUnderEntry) {
        const QString value = QStringLiteral("8690000001500");
        // Two bytes per character in host order, which matches the stored text on a little-endian
        // machine.
        const QByteArray stored(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
        const QByteArray whole = file.readAll();
        const qsizetype at = whole.indexOf(stored);
        if (at < 0 || whole.indexOf(stored, at + 1) >= 0)
            return fail(QStringLiteral("8690000001500 is not stored once"));
        // Overwrites the low byte of the first character, turning 8 into 9; its high byte stays
        // zero.
        return file.seek(at) && file.write("9", 1) == 1 ? true : fail(file.errorString());
    }
    if (!file.seek(page * kPageSize))
        return fail(QStringLiteral("too short"));
    // A leaf (type 4) or a node (type 3) of the table's index.
    const QByteArray type = file.read(1);
    const char wanted = which == IndexByte::MergedEntries ? 0x04 : 0x03;
    if (type.size() != 1 || type[0] != wanted)
        return fail(QStringLiteral("page %1 is not the index page expected").arg(page));
    if (!file.seek(page * kPageSize + kEntryMask))
        return fail(QStringLiteral("too short"));
    // One bit for each byte from kEntries on; a set bit marks where an entry ends.
    QByteArray mask = file.read(kEntries - kEntryMask);
    if (mask.size() != kEntries - kEntryMask)
        return fail(QStringLiteral("too short"));
    if (which == IndexByte::MergedEntries) {
        // The last two set bits end FIRST's entry and LAST's: clear the first of them.
        std::vector<qint64> ends;
        for (qint64 bit = 0; bit < mask.size() * 8; ++bit)
            if (mask[bit / 8] >> bit % 8 & 1)
                ends.push_back(bit);
        if (ends.size() < 2)
            return fail(QStringLiteral("leaf 61 holds fewer than two entries"));
        mask[ends[ends.size() - 2] / 8] = char(mask[ends[ends.size() - 2] / 8] & ~(1 << ends[ends.size() - 2] % 8));
    } else {
        if (!file.seek(page * kPageSize + kEntries))
            return fail(QStringLiteral("too short"));
        // Counted from kEntries, so the offset is also the number of the mask bit to set.
        const qsizetype codesEnd = file.read(64).indexOf('\x01');
        if (codesEnd <= 0)
            return fail(QStringLiteral("the root's first key holds no 0x01"));
        mask[codesEnd / 8] = char(mask[codesEnd / 8] | 1 << codesEnd % 8);
    }
    if (!file.seek(page * kPageSize + kEntryMask) || file.write(mask) != mask.size())
        return fail(file.errorString());
    return true;
}

} // namespace zolvek::testsupport
