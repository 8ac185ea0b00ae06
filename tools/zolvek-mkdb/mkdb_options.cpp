#include "mkdb_options.h"

#include <QFile>

namespace {

constexpr std::uint64_t kMaxGeneratedRows = 100'000'000;

std::optional<QString> readPasswordFile(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// An option that picks one of a few named forms of the table.
struct Choice {
    const char* option;
    QString names; // as the error message lists them
    bool (*apply)(ProductFormat& format, const QString& name);
};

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

const Choice* findChoice(const QString& argument) {
    static const Choice choices[] = {
        {"--price-type", QStringLiteral("currency, double or text"),
         [](ProductFormat& format, const QString& name) {
             return pick(format.price, name,
                         {{"currency", PriceType::Currency},
                          {"double", PriceType::Double},
                          {"text", PriceType::Text}});
         }},
        {"--name-type", QStringLiteral("text or memo"),
         [](ProductFormat& format, const QString& name) {
             return pick(format.name, name, {{"text", NameType::Text}, {"memo", NameType::Memo}});
         }},
        {"--barcode-type", QStringLiteral("text, long, double, currency or decimal"),
         [](ProductFormat& format, const QString& name) {
             return pick(format.barcode, name,
                         {{"text", BarcodeType::Text},
                          {"long", BarcodeType::Long},
                          {"double", BarcodeType::Double},
                          {"currency", BarcodeType::Currency},
                          {"decimal", BarcodeType::Decimal}});
         }},
        {"--decimal", QStringLiteral("comma or dot"),
         [](ProductFormat& format, const QString& name) {
             return pick(format.decimal, name, {{"comma", DecimalMark::Comma}, {"dot", DecimalMark::Dot}});
         }},
        {"--index", QStringLiteral("plain, unique, primary or none"),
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
    return QStringLiteral(
        "Usage: zolvek-mkdb [options] INPUT.csv OUTPUT.mdb\n"
        "       zolvek-mkdb [options] --generate N OUTPUT.mdb\n"
        "\n"
        "Writes a Jet 4.0 (or Jet 3) database holding the table urunler (barkod, urun, satis).\n"
        "INPUT.csv is a spreadsheet saved as CSV: a header line that names the columns barkod,\n"
        "urun and satis in any case, with or without Turkish letters (Barkod;Ürün;Satış), other\n"
        "columns left out and named; fields\n"
        "separated by ';' or ',' (as the header line has it), '\"' quoting (\"\" for a quote\n"
        "inside); UTF-8 with or without a byte order mark, or else Windows-1254 (Turkish). An\n"
        "empty field is null, a quoted empty field is empty text. Prices take ',' as decimal mark\n"
        "and '.' between thousands (12.000,50 or 12000,50, as under Turkish settings), or '.' as\n"
        "decimal mark and ',' between thousands (12000.50); the prices decide which, for the\n"
        "whole file. --generate N writes rows 1..N: barkod i in 13 digits (or the number i), urun\n"
        "\"Ürün i\", satis i / 100.\n"
        "\n"
        "Options:\n"
        "  --format F            jet4 (default, Access 2000-2003), jet3 (Access 97) or accdb\n"
        "                        (Access 2007-2019, version 3: with --password the pages are\n"
        "                        encrypted with AES-256 and SHA-512, as Access 2010 and later do)\n"
        "  --codepage C          with --format jet3: the code page of all text, 1254 (default,\n"
        "                        Turkish) or 1252 (Western); a character it lacks is an error\n"
        "  --password P          database password (at most 20 characters; accdb: 255)\n"
        "  --password-file F     the password from the first line of F (keeps it off the\n"
        "                        command line)\n"
        "  --encode              RC4-encode the pages\n"
        "  --price-type T        type of satis: currency (default), double or text (stored as\n"
        "                        it stands, Text(50))\n"
        "  --decimal M           the prices' decimal mark: comma or dot, for a file whose prices\n"
        "                        read both ways (only prices like 1.500: 1500 or 1,5), which is\n"
        "                        refused without it\n"
        "  --name-type T         type of urun: text (default, Text(255)) or memo\n"
        "  --barcode-type T      type of barkod: text (default, Text(50)), or a number: long,\n"
        "                        double, currency or decimal (Decimal(18, 0), jet4); a number\n"
        "                        barkod takes whole numbers ('-' and digits), leading zeros dropped\n"
        "  --index I             index on barkod: plain (default, duplicates allowed), unique,\n"
        "                        primary (the primary key: unique, no empty barcode) or none.\n"
        "                        Unique indexes ignore letter case. Where the index key of a\n"
        "                        barcode is not known (some punctuation and letters, negative\n"
        "                        doubles, currency and decimal barcodes) the default writes no\n"
        "                        index and says so; a chosen --index fails. The same choices\n"
        "                        hold for jet3, in the Access 97 index layout.\n"
        "  --compress-text       store text in Jet's compressed Unicode, as Access does (jet4)\n"
        "  --barcode-column C    the header's name of the barcode column (default barkod)\n"
        "  --name-column C       the header's name of the product name column (default urun)\n"
        "  --price-column C      the header's name of the price column (default satis)\n"
        "  --generate N          generate N rows instead of reading a CSV\n"
        "  --help                show this text\n"
        "\n"
        "On any error nothing is written and the exit status is not 0.\n");
}

MkdbCommandLine parseMkdbCommandLine(const QStringList& arguments) {
    MkdbCommandLine result;
    auto& options = result.options;
    QStringList positional;
    bool passwordGiven = false;
    bool codePageGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("%1 needs a value").arg(argument);
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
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
                result.error = QStringLiteral("give the password once");
                return result;
            }
            passwordGiven = true;
            if (argument == QLatin1String("--password")) {
                options.password = *given;
            } else if (const auto fromFile = readPasswordFile(*given, result.error)) {
                options.password = *fromFile;
            } else {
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
                result.error = QStringLiteral("--format takes jet4, jet3 or accdb, not %1").arg(*given);
                return result;
            }
        } else if (argument == QLatin1String("--codepage")) {
            const auto given = value();
            if (!given)
                return result;
            if (*given != QLatin1String("1254") && *given != QLatin1String("1252")) {
                result.error = QStringLiteral("--codepage takes 1254 or 1252, not %1").arg(*given);
                return result;
            }
            options.codePage = given->toUShort();
            codePageGiven = true;
        } else if (const auto* choice = findChoice(argument)) {
            const auto given = value();
            if (!given)
                return result;
            if (!choice->apply(options.format, *given)) {
                result.error = QStringLiteral("%1 takes %2, not %3").arg(argument, choice->names, *given);
                return result;
            }
            options.indexChosen = options.indexChosen || argument == QLatin1String("--index");
        } else if (argument == QLatin1String("--barcode-column") || argument == QLatin1String("--name-column") ||
                   argument == QLatin1String("--price-column")) {
            const auto given = value();
            if (!given)
                return result;
            if (given->trimmed().isEmpty()) {
                result.error = QStringLiteral("%1 bir sütun adı ister").arg(argument);
                return result;
            }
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
            if (!ok || count > kMaxGeneratedRows) {
                result.error = QStringLiteral("--generate takes a row count from 0 to %1, not %2")
                                   .arg(kMaxGeneratedRows)
                                   .arg(*given);
                return result;
            }
            options.generate = count;
        } else if (argument.startsWith(u'-') && argument.size() > 1) {
            result.error = QStringLiteral("unknown option %1").arg(argument);
            return result;
        } else {
            positional << argument;
        }
    }

    // Jet 4.0 text is Unicode, and Jet 3 has no compressed form: refused rather than ignored.
    if (options.version != jet::FileFormat::Jet3 && codePageGiven) {
        result.error = QStringLiteral("--codepage needs --format jet3 (Jet 4.0 text is Unicode)");
        return result;
    }
    if (options.version == jet::FileFormat::Jet3 && options.compressText) {
        result.error =
            QStringLiteral("--compress-text needs --format jet4 (Jet 3 text is one byte a character)");
        return result;
    }
    // An .accdb file's pages are in clear or encrypted under its password, never RC4-encoded.
    if (options.version == jet::FileFormat::Accdb && options.encode) {
        result.error = QStringLiteral("--encode needs --format jet4 or jet3 (an accdb file is encrypted "
                                      "with its --password)");
        return result;
    }
    // Decimal came with Jet 4.0.
    if (options.version == jet::FileFormat::Jet3) {
        if (options.format.barcode == BarcodeType::Decimal) {
            result.error =
                QStringLiteral("--barcode-type decimal needs --format jet4 (Jet 3 has no Decimal)");
            return result;
        }
    }

    const qsizetype wanted = options.generate ? 1 : 2;
    if (positional.size() != wanted) {
        result.error = options.generate ? QStringLiteral("give the output file after --generate N")
                                        : QStringLiteral("give an input CSV file and an output file");
        return result;
    }
    if (!options.generate)
        options.input = positional.front();
    options.output = positional.back();
    return result;
}
