#pragma once

// The barcode look-up that Enter runs in the barcode box: reads the database location from the
// settings file, opens the product database with the password setting, selects the product by
// its barcode and shows its name and price, or the not-found text. Every step that fails is
// passed over and the next one runs; the report tells which stage failed first.

#include "barcodeforms.h"
#include "database.h"
#include "lookupview.h"
#include "priceformat.h"
#include "weighedlabel.h"

#include <QString>

namespace zolvek::lookup {

// Shown in the name label when no product has the barcode (the leading blank belongs to it).
inline constexpr char16_t notFoundName[] = u" Ürün Kayıtlı Değil";

enum class Stage {
    None,          // nothing failed
    SettingsFile,  // QEL.dll missing, or no ayar/ip in it
    DatabaseOpen,  // the database file could not be opened or read
    Password,      // QEL.key refused or unreadable, or the password does not match
    TableOrColumn, // no table urunler, or no column barkod, urun or satis
};

struct LookupReport {
    bool ran = false;   // false: the box was empty and nothing happened
    bool found = false; // a product row was found
    Stage stage = Stage::None;
    platform::DbError error = platform::DbError::None; // the access layer's reason, where it gave one
    quint32 page = 0;    // for DbError::Damaged from the query: the page at fault
    QString detail;      // the reader's own words for a failed query
    int lookups = 0;     // queries made
    // The form of the barcode looked up last, and for another form than the scanned one the
    // barcode looked up.
    BarcodeForm form = BarcodeForm::Scanned;
    QString key;
    std::optional<WeighedLabel> weighed;      // the weighed-label mask the barcode matched
    std::optional<WeighedPrice> weighedPrice; // unit price times weight, when that is the price
};

// Runs the look-up on the view's barcode, reading QEL.dll and QEL.key in programFolder.
// A barcode that is not in the table is looked up once more in its other UPC-A / EAN-13 length
// (barcodeforms.h; [ayar] upcean=0 turns that off), and then, when it matches one of the
// weighed-label masks of section [terazi] (weighedlabel.h), by the product number the label
// carries: at most three look-ups, the second and third only after a clean miss.
// Blocks until the database has answered and runs no event loop meanwhile.
LookupReport runLookup(LookupView& view, const QString& programFolder);

} // namespace zolvek::lookup
