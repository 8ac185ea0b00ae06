#pragma once

// Product databases that mislead through one changed byte in their barkod index: a CSV of
// 3004 rows (8690000000001 to 8690000003000, then 8699999999999 twice, FIRST at 1.00 before
// LAST at 9.99), written by zolvek-mkdb with its default index (leaves on pages 53 to 61, the
// root node on page 62, 4096-byte pages), then one byte of an index page changed.

#include <QString>

namespace zolvek::testsupport {

enum class IndexByte {
    MergedEntries, // the entry-mask bit of leaf 61 that ends FIRST's entry cleared: it runs into LAST's
    // An extra entry-mask bit in root 62 where its first key's codes end (the first 0x01): that
    // entry splits in two, and the one that leads to leaf 53 then holds a key below the
    // barcodes of leaf 53, still in order.
    RootMaskBit,
    // The row of 8690000001500 made to hold 9690000001500: its index entry names a row that
    // holds another barcode, and no row holds 8690000001500.
    RowUnderEntry,
};

QString indexByteCsv();

// Changes the byte in the database at path (text is stored as UTF-16LE). false (with why in error) when the file is not
// laid out as above.
bool changeIndexByte(const QString& path, IndexByte which, QString* error = nullptr);

} // namespace zolvek::testsupport
