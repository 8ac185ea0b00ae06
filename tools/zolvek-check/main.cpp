// zolvek-check: tells an installer, in Turkish, what will keep the price-check window from
// working in a program folder, and how to fix it.
//   zolvek-check [--barcode B] [--user NAME] [--verbose] [FOLDER]

#include "barcodecheck.h"
#include "checkcontext.h"
#include "fullcheck.h"
#include "programfolder.h"
#include "report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

// Goes to stdout for --help and to stderr after a wrong command line. It promises the exit
// statuses to the user, so a change to usageStatus or to the Stage values has to be made here too.
const char16_t usage[] = u"Kullanım: zolvek-check [--barcode BARKOD] [--user KULLANICI] [--verbose] [KLASÖR]\n"
                         u"Programın klasörünü (verilmezse zolvek-check'in kendi klasörünü) pencerenin\n"
                         u"yapacağı gibi denetler: QEL.dll, veritabanı, QEL.key, urunler tablosu, slaytlar,\n"
                         u"fiyat biçimi.\n"
                         u"  --barcode BARKOD  yalnızca bu barkodu arar ve pencerenin göstereceği adı ve\n"
                         u"                    fiyatı, kioskun yerel ayarıyla, yazar\n"
                         u"  --user KULLANICI  pencereyi çalıştıran kullanıcı (varsayılan: zolvek); dosya\n"
                         u"                    izinleri onun için de denetlenir\n"
                         u"  --verbose         teknik ayrıntıları da yazar (veritabanı sürümü, dizin)\n"
                         u"Çıkış durumu: 0 Fiyat gör ekranı çalışır; 1 ayar dosyası, 2 veritabanı, 3 parola,\n"
                         u"4 tablo ya da sütun; 64 yanlış komut satırı.\n";

// The optionals keep "not given" apart from "given but empty". In main a missing barcode selects
// the full check, a missing user means the default kiosk user, and a missing folder means the
// program's own.
struct Options {
    std::optional<QString> barcode;
    std::optional<QString> user;
    std::optional<QString> folder;
    bool help = false;
    bool verbose = false;
};

// nullopt and a message on a wrong command line.
std::optional<Options> parse(const QStringList& args, QString& error) {
    Options options;
    // Set by a bare --, after which a word starting with a dash is taken as the folder, as in "--
    // -shop".
    bool positionalOnly = false;
    // Starts at 1 because args[0] is the program itself.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Reads an option's value from either spelling. "--user=ali" gives mid(7), which is "ali".
        // "--user ali" takes the next argument and moves i onto it, so the loop does not see "ali"
        // again as a folder. The next argument is taken as it stands, even when it starts with a
        // dash. A second use of the same option is refused.
        auto value = [&](const QString& name, std::optional<QString>& into) {
            if (into) {
                error = name + QStringLiteral(" iki kez verildi.");
                return false;
            }
            if (arg.startsWith(name + QLatin1Char('='))) {
                into = arg.mid(name.size() + 1);
                return true;
            }
            if (i + 1 >= args.size()) {
                error = name + QStringLiteral(" bir değer ister.");
                return false;
            }
            into = args[++i];
            return true;
        };
        if (!positionalOnly && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            // Parsing goes on after --help, so a wrong option later on the line still gives the
            // error instead of the help.
            options.help = true;
        } else if (!positionalOnly && (arg == QLatin1String("--verbose") || arg == QLatin1String("-v"))) {
            options.verbose = true;
        } else if (!positionalOnly && arg == QLatin1String("--")) {
            positionalOnly = true;
        } else if (!positionalOnly &&
                   (arg == QLatin1String("--barcode") || arg.startsWith(QLatin1String("--barcode=")))) {
            if (!value(QStringLiteral("--barcode"), options.barcode))
                return std::nullopt;
        } else if (!positionalOnly &&
                   (arg == QLatin1String("--user") || arg.startsWith(QLatin1String("--user=")))) {
            if (!value(QStringLiteral("--user"), options.user))
                return std::nullopt;
        } else if (!positionalOnly && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // A lone "-" does not get here, because of the length test; it is taken as a folder
            // name.
            error = QStringLiteral("bilinmeyen seçenek: ") + arg;
            return std::nullopt;
        } else if (options.folder) {
            error = QStringLiteral("yalnızca bir klasör verilebilir.");
            return std::nullopt;
        } else {
            options.folder = arg;
        }
    }
    // Tested after the loop so that "--barcode=" and an empty separate argument are caught alike.
    if (options.barcode && options.barcode->isEmpty()) {
        error = QStringLiteral("boş barkod: pencere boş kutuda Enter'a hiçbir şey yapmaz.");
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    // Has to exist before app.arguments() is called below.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error;
    const std::optional<Options> options = parse(app.arguments(), error);
    if (!options) {
        err << QStringLiteral("zolvek-check: ") << error << '\n' << QString::fromUtf16(usage);
        return zolvek::check::usageStatus;
    }
    if (options->help) {
        out << QString::fromUtf16(usage);
        return 0;
    }

    zolvek::check::CheckContext context;
    const QFileInfo folder(options->folder.value_or(zolvek::programFolder()));
    if (!folder.isDir()) {
        err << QStringLiteral("zolvek-check: klasör yok: ") << folder.filePath() << '\n';
        return zolvek::check::usageStatus;
    }
    // Made absolute while the starting directory is still current. A relative folder would no
    // longer resolve to the same place after the setCurrent below.
    context.programFolder = folder.canonicalFilePath();
    context.verbose = options->verbose;
    context.windowUser = options->user.value_or(QString::fromLatin1(zolvek::check::defaultKioskUser));
    // otherUser stays empty when the window's user is the one running the check, so no second set
    // of permissions is looked at.
    if (context.windowUser != zolvek::check::currentUserName()) {
        context.otherUser = zolvek::check::findUser(context.windowUser);
        // A user named with --user must exist. The default kiosk user may be missing, for instance
        // before the package is installed; then the check only says so and goes on with otherUser
        // empty.
        if (!context.otherUser && options->user) {
            err << QStringLiteral("zolvek-check: böyle bir kullanıcı yok: ") << context.windowUser << '\n';
            return zolvek::check::usageStatus;
        }
        if (!context.otherUser)
            err << QStringLiteral(
                       "zolvek-check: kiosk kullanıcısı %1 yok (paket kurulu mu?); izinler yalnızca "
                       "bu kullanıcı için denetlenir.\n")
                       .arg(context.windowUser);
    }
    // The kiosk starts the window in its program folder; a relative ip resolves from there.
    QDir::setCurrent(context.programFolder);

    // A given barcode replaces the full check instead of adding to it. Either way the returned
    // value becomes the exit status of the process.
    if (options->barcode)
        return zolvek::check::checkBarcode(context, *options->barcode, out);
    return zolvek::check::runFullCheck(context, out, err);
}
