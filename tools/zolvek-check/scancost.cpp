#include "scancost.h"

#include "boundedwork.h"
#include "jet/database/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zolvek::check {

namespace {

constexpr qint64 slowMs = 1000;
const qint64 budgetMs = platform::kLookupBudget.count();
// A scan still running after this long is stopped: past the window's bound, the rest of it only
// makes the check wait.
const qint64 giveUpMs = 3 * budgetMs;

// Barcodes of digits only (every index knows their keys, and a number barkod reads them as
// numbers); one that is in the table is passed over for the next.
const char16_t* const candidates[] = {u"999999999", u"987654321", u"123456789"};

struct Timed {
    bool done = false;    // answered; false: failed, or stopped at giveUpMs
    bool scanned = false; // read the table rather than an index
    qint64 ms = 0;
    std::uint64_t bytes = 0;     // read from the file
    std::uint64_t scanBytes = 0; // what reading the whole table takes
};

// Opens the file afresh and looks the barcode up, as the window does for a scan; found tells
// whether the table holds it.
Timed timeLookUp(const std::string& path, const std::u16string& password, const char16_t* barcode,
                 bool& found) {
    static const std::u16string wanted[] = {u"urun", u"satis"};
    Timed timed;
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::jthread watch([&](std::stop_token finished) {
        std::unique_lock lock(mutex);
        if (!wake.wait_for(lock, finished, std::chrono::milliseconds(giveUpMs), [] { return false; }) &&
            !finished.stop_requested())
            stop.request_stop();
    });
    QElapsedTimer clock;
    clock.start();
    jet::Result<jet::Database> opened = jet::Database::openFile(path, password, stop.get_token());
    if (jet::failure(opened))
        return timed;
    jet::Database& database = std::get<jet::Database>(opened);
    const jet::Result<std::optional<jet::Row>> result =
        database.findFirst(u"urunler", u"barkod", barcode, wanted, stop.get_token());
    timed.ms = clock.elapsed();
    timed.bytes = database.bytesRead();
    timed.scanned = database.lastRoute().index.empty() || database.lastRoute().missConfirmed;
    const jet::Error* error = jet::failure(result);
    timed.done = !error;
    if (error && error->kind != jet::ErrorKind::Cancelled)
        return timed;
    found = !error && std::get<std::optional<jet::Row>>(result).has_value();
    const jet::Result<jet::LookupPlan> plan = database.lookupPlan(u"urunler", u"barkod");
    if (const auto* p = std::get_if<jet::LookupPlan>(&plan)) {
        timed.scanBytes = p->scanBytes;
        // A barcode that is not there is confirmed by reading the table unless the index is whole.
        timed.scanned = timed.scanned || p->index.empty() || (!found && !p->missTrusted);
    }
    return timed;
}

QString duration(qint64 ms) {
    if (ms < 1000)
        return QStringLiteral("%1 ms").arg(ms);
    return QStringLiteral("%1 saniye").arg(QLocale(QLocale::Turkish).toString(double(ms) / 1000, 'f', 1));
}

QString megabytes(std::uint64_t bytes) {
    return QStringLiteral("%1 MB").arg(QLocale(QLocale::Turkish).toString(double(bytes) / 1e6, 'f', 1));
}

} // namespace

void checkScanCost(Report& report, const QString& location, const QString& password) {
    const std::string path = QFile::encodeName(location).toStdString();
    const std::u16string given = password.toStdU16String();
    Timed timed;
    for (const char16_t* barcode : candidates) {
        bool found = false;
        timed = timeLookUp(path, given, barcode, found);
        if (!found)
            break;
    }
    if (!timed.done && timed.ms < giveUpMs)
        return; // the database could not be read; the checks before say why

    QString figure = duration(timed.ms);
    if (!timed.done) {
        figure = QStringLiteral("%1 saniyeden uzun").arg(giveUpMs / 1000);
        // How long the whole of it would take at the pace seen so far.
        if (timed.scanned && timed.bytes > 0 && timed.scanBytes > timed.bytes)
            figure +=
                QStringLiteral(" (tamamı yaklaşık %1)")
                    .arg(duration(qint64(double(timed.ms) * double(timed.scanBytes) / double(timed.bytes))));
    }
    const QString cost = QStringLiteral("Bir barkod araması bu bilgisayardan %1 sürüyor").arg(figure);
    if (timed.done && timed.ms <= slowMs) {
        report.ok(cost + QStringLiteral("."));
        return;
    }

    const QString why =
        timed.scanned
            ? QStringLiteral("her aramada ürün tablosunun tamamı (%1) okunuyor, çünkü barkodlar bir "
                             "dizinden bulunamıyor")
                  .arg(megabytes(std::max(timed.scanBytes, timed.bytes)))
            : QStringLiteral("arama veritabanından yalnızca %1 KB okuyor, ama veritabanına ulaşmak yavaş "
                             "(ağ bağlantısı ya da paylaşım)")
                  .arg((timed.bytes + 1023) / 1024);
    const QString localCopy =
        QStringLiteral("veritabanını bu bilgisayara kopyalayın, ip= satırını kopyaya çevirin ve kopyayı "
                       "sistemin kendi zamanlanmış göreviyle (cron ya da systemd zamanlayıcısı) düzenli "
                       "olarak yenileyin");
    const QString fix = timed.scanned ? QStringLiteral("satış programında barkod sütununa dizin ekleyin "
                                                       "(Dizinli: Evet); ya da ") +
                                            localCopy + QStringLiteral(".")
                                      : localCopy + QStringLiteral(".");
    if (!timed.done || timed.ms > budgetMs) {
        report.failure(Stage::Database,
                       cost + QStringLiteral(": %1. Pencere %2 saniye sonra vazgeçer; okutulan her "
                                             "üründe ad boş, fiyat 0,00 kalır.")
                                  .arg(why)
                                  .arg(budgetMs / 1000),
                       fix);
        return;
    }
    report.warning(cost + QStringLiteral(": %1. Müşteri her okutmada bu kadar bekler.").arg(why), fix);
}

} // namespace zolvek::check
