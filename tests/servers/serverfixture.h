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
//   (Firebird: fiyat_TYPE for firebirdFiyatTypes(); eski, text of character set NONE)
QStringList fiyatTypes(TestServer::Kind kind);
QStringList firebirdFiyatTypes();
// The price the window shows for the value stored in fiyat_TYPE, in Turkish.
QString fiyatShown(const QString& type);
bool seedProducts(TestServer& server);

// The shape most sales programs keep products in, as database satis: items (stokkart), their
// barcodes (barkodlar: 8690000000011 a piece, 8690000000028 a box of item 1) and prices
// (fiyatlar: by price number, 'S' sale or 'A' purchase, without tax). threeTableQuery() reads
// price number 1 for sale with the item's tax added: "Çay 1 kg", 120.00 for both barcodes.
bool seedThreeTables(TestServer& server);
QString threeTableQuery();

// The server tests built twice reach the same databases by URL or, in their ODBC build
// (compiled with ZOLVEK_THROUGH_ODBC), through the unixODBC driver manager and the server's
// ODBC driver from Debian.
enum class Route { Url, Odbc };
#ifdef ZOLVEK_THROUGH_ODBC
inline constexpr Route kRoute = Route::Odbc;
#else
inline constexpr Route kRoute = Route::Url;
#endif

// ip= for the kiosk user on database, by route; options are written as in a URL and spelt for
// the ODBC drivers on that route. The port form for something that only looks like a server.
QString kioskLocation(const TestServer& server, Route route, const QString& database,
                      const QString& options = QString(), const QString& host = QStringLiteral("127.0.0.1"));
QString kioskLocation(TestServer::Kind kind, int port, Route route, const QString& database);
// Whether the route reaches that kind of server on this machine (its ODBC driver installed).
bool routeAvailable(Route route, TestServer::Kind kind);

// zolvek-check run on a program folder under Turkish settings: what it printed and its exit status.
struct CheckRun {
    QString output;
    int status = -1;
};
CheckRun runCheck(const QString& program, const QString& programFolder, const QStringList& arguments);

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
