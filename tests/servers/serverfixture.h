#pragma once

// The product lists the server tests read: one private server of each kind, seeded the same
// way, and a view that records what the look-up shows.

#include "lookup.h"
#include "testserver.h"

#include <QString>
#include <QStringList>

namespace zolvek::testsupport {

// The read-only user the window logs in as, and its password (in QEL.key).
inline const QString kKioskUser = QStringLiteral("kiosk");
inline const QString kKioskPassword = QStringLiteral("Gizli;şifre'1");

// Databases, each holding urunler another way:
//   magaza      a view urunler over the shop's own table stok: Turkish names, duplicates,
//               null name, null price, a quote in a barcode, a negative price, barcodes that
//               differ only in an accent (C1, Ç3)
//   fiyat_TYPE  urunler with satis of one type (fiyatTypes()): one row, barkod "1"
//   sayibarkod  barkod a number column
//   bos         no urunler
//   eksik       urunler without satis
QStringList fiyatTypes(TestServer::Kind kind);
bool seedProducts(TestServer& server);

// The last caption each control was given.
class CaptionView : public lookup::LookupView {
public:
    explicit CaptionView(const QString& barcode) : box(barcode) {}
    QString barcodeText() const override { return box; }
    void setBarcodeText(const QString& text) override { box = text; }
    void setNameCaption(const QString& text) override { name = text; }
    void setPriceCaption(const QString& text) override { price = text; }
    void focusBarcode() override { focused = true; }

    QString box;
    QString name = QStringLiteral("(unset)");
    QString price = QStringLiteral("(unset)");
    bool focused = false;
};

} // namespace zolvek::testsupport
