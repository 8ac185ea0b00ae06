/*
 * Turns the command line's arguments into options and holds the help text. parseMkdbCommandLine
 * walks the arguments once; options that choose among named forms go through findChoice, whose
 * table changes the ProductFormat by way of pick, and the others are handled in place. Rules that
 * join two options, and the number of file names, are checked after the walk, because options may
 * come in any order. The first problem ends the parsing with error set and the options only partly
 * filled, so a caller has to look at help and error before using them.
 */
#include "mkdb_options.h"

#include <QFile>

namespace {

// The largest count --generate takes, itself included: 100000000 passes and 100000001 is refused.
constexpr std::uint64_t kMaxGeneratedRows = 100'000'000;

// Gives the first line of the file as the password and reads no further. A file that can't be
// opened gives nothing and sets error, while an empty file gives an empty password.
std::optional<QString> readPasswordFile(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("parola dosyası %1 okunamıyor: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    // The file is opened without newline translation, so a CRLF file leaves a \r to remove as
    // well. Spaces at the end stay part of the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// An option that picks one of a few named forms of the table.
struct Choice {
    const char* option;
    QString names; // as the error message lists them
    // Sets one member of format and gives true, or gives false for a name it doesn't know. It is a
    // plain function pointer, so the lambdas in the table can't capture anything.
    bool (*apply)(ProductFormat& format, const QString& name);
};

// Names are compared exactly, so Text doesn't match text. An unknown name leaves target as it was.
template <typename T>
bool pick(T& target, const QString& name, std::initializer_list<std::pair<const char*, T>> forms) {
    for (const auto& [formName, form] : forms) {
        if (name == QLatin1String(formName)) {
            target = form;
            return true;
        }
    }
    return false;
}

// Gives null for an argument that isn't in the table, and the parser then tries its remaining
// options.
const Choice* findChoice(const QString& argument) {
    // static because the caller gets a pointer into the table and uses it after this function has
    // returned.
    static const Choice choices[] = {
        {"--price-type", QStringLiteral("currency, double ya da text"),
         [](ProductFormat& format, const QString& name) {
             // --price-type double matches the second pair and sets format.price to
             // PriceType::Double; any other name than these three gives false. The list of names
             // shown in the error is a separate text, to be kept in step with the pairs by hand.
             return pick(format.price, name,
                         {{"currency", PriceType::Currency},
                          {"double", PriceType::Double},
                          {"text", PriceType::Text}});
         }},
        {"--name-type", QStringLiteral("text ya da memo"),
         [](ProductFormat& format, const QString& name) {
             return pick(format.name, name, {{"text", NameType::Text}, {"memo", NameType::Memo}});
         }},
        {"--barcode-type", QStringLiteral("text, long, double, currency ya da decimal"),
         [](ProductFormat& format, const QString& name) {
             return pick(format.barcode, name,
                         {{"text", BarcodeType::Text},
                          {"long", BarcodeType::Long},
                          {"double", BarcodeType::Double},
                          {"currency", BarcodeType::Currency},
                          {"decimal", BarcodeType::Decimal}});
         }},
        {"--decimal", QStringLiteral("comma ya da dot"),
         [](ProductFormat& format, const QString& name) {
             return pick(format.decimal, name, {{"comma", DecimalMark::Comma}, {"dot", DecimalMark::Dot}});
         }},
        {"--index", QStringLiteral("plain, unique, primary ya da none"),
         [](ProductFormat& format, const QString& name) {
             return pick(format.index, name,
                         {{"plain", BarcodeIndex::Plain},
                          {"unique", BarcodeIndex::Unique},
                          {"primary", BarcodeIndex::PrimaryKey},
                          {"none", BarcodeIndex::None}});
         }},
    };
    for (const auto& choice : choices) {
        if (argument == QLatin1String(choice.option))
            return &choice;
    }
    return nullptr;
}

} // namespace

QString mkdbUsage() {
    // The names, limits and defaults told here are not inserted from the code that applies them,
    // so a change to an option has to be made in this text too.
    return QStringLiteral(
        "Kullanım: zolvek-mkdb [seçenekler] GİRDİ.csv ÇIKTI.mdb\n"
        "          zolvek-mkdb [seçenekler] --generate N ÇIKTI.mdb\n"
        "\n"
        "Fiyat gör ekranının okuduğu urunler tablosunu (barkod, urun, satis) tutan bir Jet 4.0\n"
        "(ya da Jet 3) veritabanı yazar. GİRDİ.csv, CSV olarak kaydedilmiş bir hesap tablosudur:\n"
        "ilk satırı barkod, urun ve satis sütunlarını adlandırır; büyük ya da küçük harfle, Türkçe\n"
        "harfli ya da harfsiz (Barkod;Ürün;Satış), herhangi bir sırayla. Başka sütunlar okunmaz ve\n"
        "adları yazılır. Alanlar ';' ya da ',' ile ayrılır (ilk satırdaki gibi), '\"' tırnaktır (içinde\n"
        "\"\" bir tırnak); UTF-8, bayt sırası işaretiyle ya da işaretsiz, yoksa Windows-1254 (Türkçe).\n"
        "Boş alan boş değerdir (null), tırnaklı boş alan boş metindir. Fiyatların ondalık işareti ','\n"
        "ve binlik ayırıcısı '.' (12.000,50 ya da 12000,50, Türkçe ayarlardaki gibi) ya da ondalık\n"
        "işareti '.' ve binlik ayırıcısı ',' olur (12000.50); hangisi olduğuna dosyanın fiyatları\n"
        "karar verir. Excel'in bilimsel biçimindeki barkodlar (8,69E+12) reddedilir.\n"
        "--generate N 1..N satırlarını yazar: barkod i, 13 haneyle (ya da i sayısı), urun\n"
        "\"Ürün i\", satis i / 100. Başarıyla bitince yazılan satırları, birden çok satırda geçen\n"
        "barkodları, dizini ve dosyayı yazar.\n"
        "\n"
        "Seçenekler:\n"
        "  --format F            jet4 (varsayılan, Access 2000-2003), jet3 (Access 97) ya da accdb\n"
        "                        (Access 2007-2019, sürüm 3: --password ile sayfalar Access 2010 ve\n"
        "                        sonrası gibi AES-256 ve SHA-512 ile şifrelenir)\n"
        "  --codepage C          --format jet3 ile: bütün metnin kod sayfası, 1254 (varsayılan,\n"
        "                        Türkçe) ya da 1252 (Batı); kod sayfasında olmayan karakter hatadır\n"
        "  --password P          veritabanı parolası (en çok 20 karakter; accdb: 255)\n"
        "  --password-file F     parola F dosyasının ilk satırından (parola komut satırında görünmez)\n"
        "  --encode              sayfaları RC4 ile kodlar\n"
        "  --price-type T        satis türü: currency (varsayılan), double ya da text (olduğu gibi,\n"
        "                        Text(50))\n"
        "  --decimal M           fiyatların ondalık işareti: comma ya da dot; fiyatları iki türlü de\n"
        "                        okunan (yalnızca 1.500 gibi: 1500 ya da 1,5) bir dosya bu seçenek\n"
        "                        olmadan reddedilir\n"
        "  --name-type T         urun türü: text (varsayılan, Text(255)) ya da memo\n"
        "  --barcode-type T      barkod türü: text (varsayılan, Text(50)) ya da bir sayı: long,\n"
        "                        double, currency ya da decimal (Decimal(18, 0), jet4); sayı barkod\n"
        "                        tam sayı alır ('-' ve rakamlar), baştaki sıfırlar düşer\n"
        "  --index I             barkod dizini: plain (varsayılan, yinelenen barkodlara izin verir),\n"
        "                        unique, primary (birincil anahtar: tek, boş barkodsuz) ya da none.\n"
        "                        Tek dizinler büyük/küçük harfi ayırmaz. Bir barkodun dizin anahtarı\n"
        "                        bilinmiyorsa (bazı noktalama işaretleri ve harfler, eksi double,\n"
        "                        currency ve decimal barkodlar) varsayılan dizinsiz yazar ve bunu\n"
        "                        söyler; --index verilmişse hata olur. jet3 için de aynı, Access 97\n"
        "                        dizin düzeninde.\n"
        "  --compress-text       metni Access gibi Jet'in sıkıştırılmış Unicode'uyla saklar (jet4)\n"
        "  --barcode-column C    ilk satırda barkod sütununun adı (varsayılan barkod)\n"
        "  --name-column C       ilk satırda ürün adı sütununun adı (varsayılan urun)\n"
        "  --price-column C      ilk satırda fiyat sütununun adı (varsayılan satis)\n"
        "  --generate N          CSV okumak yerine N satır üretir\n"
        "  --help                bu metni gösterir\n"
        "\n"
        "Hata olursa hiçbir şey yazılmaz ve çıkış durumu 0 olmaz.\n");
}

// arguments must not include the program's name. Apart from the password, an option given twice is
// not refused, and the later value holds.
MkdbCommandLine parseMkdbCommandLine(const QStringList& arguments) {
    MkdbCommandLine result;
    auto& options = result.options;
    QStringList positional;
    // One flag serves --password and --password-file, so giving both is refused just like giving
    // one of them twice.
    bool passwordGiven = false;
    bool codePageGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Takes the next argument as the option's value and moves i past it, so that the loop
        // doesn't read it again as an option or a file name. Whatever follows is taken, so a
        // password may begin with '-'. At the end of the list it sets error and gives nothing, and
        // each caller then returns at once.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("%1 bir değer ister").arg(argument);
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Returning here skips the checks after the loop, so --help works without file names.
            // A mistake that stands before it is still reported instead.
            options.help = true;
            return result;
        } else if (argument == QLatin1String("--encode")) {
            options.encode = true;
        } else if (argument == QLatin1String("--compress-text")) {
            options.compressText = true;
        } else if (argument == QLatin1String("--password") || argument == QLatin1String("--password-file")) {
            const auto given = value();
            if (!given)
                return result;
            if (passwordGiven) {
                result.error = QStringLiteral("parolayı bir kez verin");
                return result;
            }
            passwordGiven = true;
            if (argument == QLatin1String("--password")) {
                options.password = *given;
            } else if (const auto fromFile = readPasswordFile(*given, result.error)) {
                options.password = *fromFile;
            } else {
                // readPasswordFile has already set the error.
                return result;
            }
        } else if (argument == QLatin1String("--format")) {
            const auto given = value();
            if (!given)
                return result;
            if (*given == QLatin1String("jet4"))
                options.version = jet::FileFormat::Jet4;
            else if (*given == QLatin1String("jet3"))
                options.version = jet::FileFormat::Jet3;
            else if (*given == QLatin1String("accdb"))
                options.version = jet::FileFormat::Accdb;
            else {
                result.error = QStringLiteral("--format jet4, jet3 ya da accdb alır, %1 değil").arg(*given);
                return result;
            }
        } else if (argument == QLatin1String("--codepage")) {
            const auto given = value();
            if (!given)
                return result;
            if (*given != QLatin1String("1254") && *given != QLatin1String("1252")) {
                result.error = QStringLiteral("--codepage 1254 ya da 1252 alır, %1 değil").arg(*given);
                return result;
            }
            // Only 1254 and 1252 come this far, so the conversion can't fail.
            options.codePage = given->toUShort();
            codePageGiven = true;
        } else if (const auto* choice = findChoice(argument)) {
            const auto given = value();
            if (!given)
                return result;
            if (!choice->apply(options.format, *given)) {
                result.error = QStringLiteral("%1 %2 alır, %3 değil").arg(argument, choice->names, *given);
                return result;
            }
            // Stays set once --index has been given, whatever its value. run then reports a
            // barcode without an index key as an error, where the default index would be dropped
            // with a notice; so --index plain is not the same as leaving the option out.
            options.indexChosen = options.indexChosen || argument == QLatin1String("--index");
        } else if (argument == QLatin1String("--barcode-column") || argument == QLatin1String("--name-column") ||
                   argument == QLatin1String("--price-column")) {
            const auto given = value();
            if (!given)
                return result;
            // Tested after trimming, as the trimmed name is the one stored.
            if (given->trimmed().isEmpty()) {
                result.error = QStringLiteral("%1 bir sütun adı ister").arg(argument);
                return result;
            }
            // columnNames is in the order barkod, urun, satis, the order in which findColumns
            // fills its positions; another number here would send one column's values into
            // another.
            const qsizetype k = argument == QLatin1String("--barcode-column") ? 0
                                : argument == QLatin1String("--name-column")  ? 1
                                                                              : 2;
            options.columnNames[k] = given->trimmed();
        } else if (argument == QLatin1String("--generate")) {
            const auto given = value();
            if (!given)
                return result;
            bool ok = false;
            const auto count = given->toULongLong(&ok);
            // ok is false for text that isn't a number or doesn't fit in 64 bits. 0 is accepted
            // and gives a table without rows.
            if (!ok || count > kMaxGeneratedRows) {
                result.error = QStringLiteral("--generate 0 ile %1 arasında bir satır sayısı alır, %2 değil")
                                   .arg(kMaxGeneratedRows)
                                   .arg(*given);
                return result;
            }
            options.generate = count;
        } else if (argument.startsWith(u'-') && argument.size() > 1) {
            // A lone '-' doesn't come here and counts as a file name. A file whose name starts
            // with '-' has to be given with a path, such as ./-a.csv.
            result.error = QStringLiteral("bilinmeyen seçenek %1").arg(argument);
            return result;
        } else {
            positional << argument;
        }
    }

    // Jet 4.0 text is Unicode, and Jet 3 has no compressed form: refused rather than ignored.
    if (options.version != jet::FileFormat::Jet3 && codePageGiven) {
        result.error = QStringLiteral("--codepage, --format jet3 ister; Jet 4.0 metni Unicode");
        return result;
    }
    if (options.version == jet::FileFormat::Jet3 && options.compressText) {
        result.error =
            QStringLiteral("--compress-text, --format jet4 ister; Jet 3 metni karakter başına bir bayttır");
        return result;
    }
    // An .accdb file's pages are in clear or encrypted under its password, never RC4-encoded.
    if (options.version == jet::FileFormat::Accdb && options.encode) {
        result.error = QStringLiteral("--encode, --format jet4 ya da jet3 ister; bir accdb dosyası "
                                      "--password ile şifrelenir");
        return result;
    }
    // Decimal came with Jet 4.0.
    if (options.version == jet::FileFormat::Jet3) {
        // Of the column types only the barcode's can be decimal; prices are currency, double or
        // text, so no other option needs this test.
        if (options.format.barcode == BarcodeType::Decimal) {
            result.error =
                QStringLiteral("--barcode-type decimal, --format jet4 ister; Jet 3'te Decimal yok");
            return result;
        }
    }

    // Asks whether generate holds a value, not whether it is above 0: --generate 0 out.mdb needs
    // one name, in.csv out.mdb two.
    const qsizetype wanted = options.generate ? 1 : 2;
    if (positional.size() != wanted) {
        result.error = options.generate ? QStringLiteral("--generate N ardından çıktı dosyasını verin")
                                        : QStringLiteral("bir girdi CSV dosyası ve bir çıktı dosyası verin");
        return result;
    }
    // With --generate the single name is both the first and the last, so it must be taken as the
    // output only.
    if (!options.generate)
        options.input = positional.front();
    options.output = positional.back();
    return result;
}
