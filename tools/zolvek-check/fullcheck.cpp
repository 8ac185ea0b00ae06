/*
 * Runs the installation checks one after another into one Report and ends with a verdict. The
 * settings check yields the database location and the password file check the password; the two
 * feed either the server branch or the Access file branch. Each branch may yield a sample barcode
 * for a trial look-up, which runs only while nothing has failed. Slides and price format are
 * checked whatever happened before, and the exit status is taken from the Report.
 */
#include "fullcheck.h"

#include "kiosklocale.h"
#include "databasecheck.h"
#include "localecheck.h"
#include "lookupstage.h"
#include "passwordfilecheck.h"
#include "programfolder.h"
#include "scancost.h"
#include "servercheck.h"
#include "shopquerysetting.h"
#include "serverurl.h"
#include "settingscheck.h"
#include "slidecheck.h"
#include "tablecheck.h"
#include "textview.h"

namespace zolvek::check {

namespace {

// The window's own look-up of a stored barcode must agree with what the checks above found.
void trialLookup(Report& report, const CheckContext& context, const QString& barcode) {
    // An empty barcode is replaced by a dummy text so that the look-up still runs and can show a
    // failing stage. If no stage fails then, nothing is printed, as there is no product to show.
    TextView view(barcode.isEmpty() ? QStringLiteral("zolvek-check") : barcode);
    const lookup::LookupReport result = lookup::runLookup(view, context.programFolder);
    if (result.stage != lookup::Stage::None)
        report.failure(
            exitStage(result.stage),
            QStringLiteral("Pencerenin kendi araması başarısız: %1.").arg(stageText(result.stage)),
            QStringLiteral("veritabanı erişilebilir mi (5 saniye içinde yanıt vermeli), denetleyin."));
    else if (!barcode.isEmpty())
        report.ok(QStringLiteral("Deneme: %1 → %2, %3").arg(barcode, view.name.trimmed(), view.price));
}

} // namespace

// progress goes only to the product table check. main passes stderr for it, which keeps that text
// out of the report on stdout.
int runFullCheck(const CheckContext& context, QTextStream& out, QTextStream& progress) {
    Report report(out, context.verbose);
    // The trial look-up formats its price as the window will.
    QLocale::setDefault(kioskLocale(context.windowUser).locale());
    out << QStringLiteral("zolvek kurulum denetimi: ") << context.programFolder << '\n';
    out << QStringLiteral("Denetleyen kullanıcı: ") << currentUserName();
    if (context.otherUser)
        out << QStringLiteral("; izinler pencereyi çalıştıracak %1 için de denetlenir")
                   .arg(context.otherUser->name);
    out << '\n';

    // Without a location both database branches are skipped, but the password file is still
    // checked.
    const std::optional<QString> location = checkSettings(report, context);
    const platform::PasswordSetting password = checkPasswordFile(report, context);
    if (location && platform::isServerUrl(*location)) {
        const std::optional<QString> barcode = checkServer(report, context, *location, password);
        // Only nullopt skips the trial; a barcode that is set but empty still runs it.
        if (barcode && !report.failed())
            trialLookup(report, context, *barcode);
    } else if (location) {
        // This failure does not end the branch: the file is still opened and its table checked, so
        // one run can report further problems.
        if (lookup::readShopQuery(programPath(context.programFolder, QStringLiteral("\\QEL.dll"))) != QString())
            report.failure(Stage::TableOrColumn,
                           QStringLiteral("QEL.dll'de sorgu= var, ama ip= bir Access dosyası: dosyanın okuyucusu SQL "
                                          "çalıştırmaz, sorgu= yalnızca veritabanı sunucularında kullanılır."),
                           QStringLiteral("sorgu= satırını silin; dosyada urunler tablosu (barkod, urun, satis) "
                                          "olsun."));
        std::optional<jet::Database> database = checkDatabase(report, context, *location, password);
        std::optional<QString> barcode;
        if (database)
            barcode = checkProductTable(report, *database, *location, progress);
        // The scan cost depends only on having a barcode, so it is checked even after an earlier
        // failure, unlike the trial below.
        if (barcode)
            checkScanCost(report, *location, password.password);
        if (barcode && !report.failed())
            trialLookup(report, context, *barcode);
    }
    checkSlides(report, context);
    checkPriceFormat(report, context);

    out << '\n';
    // Warnings alone leave the verdict at "works" and only add their number to it.
    if (report.failed())
        out << QStringLiteral("Sonuç: pencere ürünleri gösteremez (çıkış durumu %1).\n")
                   .arg(report.exitStatus());
    else
        out << (report.warnings() == 0
                    ? QStringLiteral("Sonuç: pencere çalışır.\n")
                    : QStringLiteral("Sonuç: pencere çalışır (%1 uyarı).\n").arg(report.warnings()));
    out.flush();
    return report.exitStatus();
}

} // namespace zolvek::check
