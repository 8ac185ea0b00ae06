// zolvek-mkdb as shop staff and the other suites run it: CSV and generated tables read back by
// the mdbtools programs and libmdb, and every kind of bad input refused without leaving a file.

#include "jet/file/header.h"
#include "libmdbtable.h"
#include "jet/crypt/rc4.h"
#include "tempprogramfolder.h"
#include "jet/write/writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the built zolvek-mkdb as a separate process and judges it by what a user sees: exit code,
// printed text and the files left behind. A test writes a CSV, runs the tool, and reads the result
// back with the mdbtools programs, with libmdb, or by decoding the raw bytes. The first slot
// checks that the tool and the mdbtools programs exist, which the later ones take for granted.
// Most tests share one temporary folder and write their input anew before a run, while the
// bad-input test uses a fresh folder for a row because it lists what remains there.
struct Run {
    // Stays -1 when the program did not start, crashed or ran out of time, so a comparison with
    // the tool's own codes 0, 1 and 2 fails then.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the program ends, for at most two minutes. On failure err holds Qt's description
// instead of the program's output, and the QProcess destructor kills a process that is still
// running.
Run runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Run run;
    // A crash also counts as finished, so the exit status has to be asked separately; the exit
    // code means nothing after a crash.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.err = process.errorString().toUtf8();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

Run mkdb(const QStringList& arguments) {
    return runProgram(zolvek::testsupport::mkdbProgram(), arguments);
}

// Gives an empty string when the program is not on the search path. initTestCase looks up the five
// names used here, so the tests pass the result on unchecked.
QString mdbTool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// A short write counts as failure. The file is closed when the function returns, so the content is
// on disk before a program is started on it.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A file that can't be opened reads as empty, the same as an empty file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns the decoder's result into an optional: whatever it returns other than a Header becomes
// nullopt, which the caller can test with QVERIFY.
std::optional<jet::Header> headerOf(const QByteArray& file) {
    const auto decoded = jet::decodeHeader(
        jet::Bytes(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size())));
    if (!std::holds_alternative<jet::Header>(decoded))
        return std::nullopt;
    return std::get<jet::Header>(decoded);
}

// The text's bytes as they lie in memory, two for a UTF-16 unit in the machine's byte order and no
// terminator, for searching a file's raw content.
QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The index statements of mdb-schema's SQL for urunler.
QByteArray indexStatements(const QString& path) {
    QByteArray statements;
    // Without its "postgres" argument mdb-schema would write another SQL dialect, and the quoted
    // names that the filter and the expected strings rely on could differ.
    const auto schema = runProgram(mdbTool("mdb-schema"), {"--indexes", path, "postgres"}).out;
    for (const auto& line : schema.split('\n')) {
        // Keeps the two forms an index can take here, CREATE [UNIQUE] INDEX and the PRIMARY KEY
        // constraint. The result is empty for a table without an index.
        if (line.contains("INDEX \"") || line.contains("PRIMARY KEY"))
            statements += line + '\n';
    }
    return statements;
}

// The index name is made up by mdb-schema from table and column, so it is not a name to look for
// in the file.
const QByteArray kPlainIndex = "CREATE INDEX \"urunler_barkod_idx\" ON \"urunler\" (\"barkod\");\n";

const QByteArray kProductsCsv = "barkod;urun;satis\n"
                                "8690000000011;Çay 500 g;12.50\n"
                                "\"86;9\";\"Süt \"\"tam\"\" yağlı\";0.99\n"
                                "O'Neil;Şeker 'küp';1\n"
                                "123;;\n"
                                ";İğne;-12000.5\n";

} // namespace

// QtTest runs the slots in the order declared here, with initTestCase before the others, and feeds
// a slot from the one named like it with _data.
class MkdbTool : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void csvRoundTrip_data();
    void csvRoundTrip();
    void emptyTextIsNotNull();
    void password_data();
    void password();
    void encodedPages_data();
    void encodedPages();
    void generate_data();
    void generate();
    void indexOption_data();
    void indexOption();
    void badInput_data();
    void badInput();
    void failureKeepsExistingOutput();
    void help();
    void header_data();
    void header();

private:
    // Shared by the slots and removed with its content at the end. Rows overwrite the files of
    // earlier rows, so a test has to write its input before it runs the tool.
    QTemporaryDir dir_;
};

// If a check in here fails, QtTest does not run the remaining slots, which gives one clear message
// instead of a failure in every row.
void MkdbTool::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY2(QFileInfo(zolvek::testsupport::mkdbProgram()).isExecutable(), "zolvek-mkdb is not built");
    for (const char* tool : {"mdb-export", "mdb-count", "mdb-tables", "mdb-schema", "mdb-ver"})
        QVERIFY2(!mdbTool(tool).isEmpty(), "the mdbtools package is missing");
}

// A row gives the options, the CSV and the three things to expect: the exported text, the row
// count and the note about a missing index. An empty note means that standard error stays empty.
void MkdbTool::csvRoundTrip_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("exported"); // mdb-export's output
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("note"); // on standard error when there is no index; %in the CSV
    // The start shared by the notes. The path is known only at run time, so %in is filled in by
    // the test.
    const QByteArray noIndex = "zolvek-mkdb: barkod dizini yazılmıyor: %in";

    // mdb-export writes text in quotes and numbers without, Currency with four decimals, and null
    // as nothing between the commas.
    const QByteArray currency = "barkod,urun,satis\n"
                                "\"8690000000011\",\"Çay 500 g\",12.5000\n"
                                "\"86;9\",\"Süt \"\"tam\"\" yağlı\",0.9900\n"
                                "\"O'Neil\",\"Şeker 'küp'\",1.0000\n"
                                "\"123\",,\n"
                                ",\"İğne\",-12000.5000\n";
    // A barcode without a known index key does not stop a default run: the exit code is still 0
    // and the table complete, but no index is written and the note names the first such record.
    QTest::newRow("currency") << QStringList{} << kProductsCsv << currency << 5
                              << noIndex + ": 3. satır: barkod sütunu: \"86;9\" barkodunun dizin anahtarı bilinmiyor\n";
    // Spreadsheets saved as CSV: Turkish settings give ';', ',' as decimal mark, '.' between
    // thousands, and UTF-8 with a byte order mark or the Windows code page.
    const QByteArray turkishPrices = "barkod,urun,satis\n"
                                     "\"8690000000011\",\"Çay 1 kg\",12000.5000\n"
                                     "\"8690000000028\",\"Şeker\",45.5000\n"
                                     "\"8690000000035\",\"Un\",1500.0000\n";
    // The price 1.500 could be read two ways; 12.000,50 in the same file settles ',' as the
    // decimal mark, so it becomes 1500. The literal is split after \xBF because the b and a of
    // barkod are hex digits and would be drawn into the escape.
    QTest::newRow("Turkish spreadsheet, UTF-8 with byte order mark")
        << QStringList{}
        << QByteArray("\xEF\xBB\xBF"
                      "barkod;urun;satis\r\n8690000000011;Çay 1 kg;12.000,50\r\n8690000000028;Şeker;45,5\r\n"
                      "8690000000035;Un;1.500\r\n")
        << turkishPrices << 3 << QByteArray();
    // The bytes C7 and DE are Ç and Ş in code page 1254 and don't form valid UTF-8 here, so the
    // file is read in the Windows code page. The literals are split because a and e are hex
    // digits.
    QTest::newRow("Turkish spreadsheet, Windows-1254")
        << QStringList{}
        << QByteArray("barkod;urun;satis\r\n8690000000011;\xC7"
                      "ay 1 kg;12000,50\r\n8690000000028;\xDE"
                      "eker;45,50\r\n8690000000035;Un;1500\r\n")
        << turkishPrices << 3 << QByteArray();
    // The grouped price has to be quoted, as its comma would otherwise end the field.
    QTest::newRow("comma-separated, '.' as decimal mark")
        << QStringList{}
        << QByteArray("barkod,urun,satis\n8690000000011,Çay 1 kg,\"12,000.50\"\n8690000000028,Şeker,45.5\n"
                      "8690000000035,Un,1500\n")
        << turkishPrices << 3 << QByteArray();
    QTest::newRow("comma-separated, quoted ',' decimals")
        << QStringList{}
        << QByteArray("barkod,urun,satis\n8690000000011,Çay 1 kg,\"12.000,50\"\n8690000000028,Şeker,\"45,5\"\n"
                      "8690000000035,Un,1500\n")
        << turkishPrices << 3 << QByteArray();
    QTest::newRow("--decimal comma settles thousands")
        << QStringList{"--decimal", "comma"}
        << QByteArray("barkod;urun;satis\n8690000000011;Çay 1 kg;12.000,5\n8690000000028;Şeker;45,5\n"
                      "8690000000035;Un;1.500\n")
        << turkishPrices << 3 << QByteArray();
    // The option turns the roles round: 1.500 is one and a half, and in 1,500 the comma groups
    // thousands, giving 1500.
    QTest::newRow("--decimal dot, Double prices")
        << QStringList{"--decimal", "dot", "--price-type", "double"}
        << QByteArray("barkod;urun;satis\n1;a;1.500\n2;b;1,500\n")
        << QByteArray("barkod,urun,satis\n\"1\",\"a\",1.5\n\"2\",\"b\",1500\n") << 2 << QByteArray();
    // Naming the default type must change nothing, the note included.
    QTest::newRow("currency by name")
        << QStringList{"--price-type", "currency"} << kProductsCsv << currency << 5
        << noIndex + ": 3. satır: barkod sütunu: \"86;9\" barkodunun dizin anahtarı bilinmiyor\n";
    // The same records with Double prices: mdb-export prints no padding zeros, so 12.50 comes out
    // as 12.5 and 1 as 1.
    const QByteArray doubles = "barkod,urun,satis\n"
                               "\"8690000000011\",\"Çay 500 g\",12.5\n"
                               "\"86;9\",\"Süt \"\"tam\"\" yağlı\",0.99\n"
                               "\"O'Neil\",\"Şeker 'küp'\",1\n"
                               "\"123\",,\n"
                               ",\"İğne\",-12000.5\n";
    QTest::newRow("double") << QStringList{"--price-type", "double"} << kProductsCsv << doubles << 5
                            << noIndex + ": 3. satır: barkod sütunu: \"86;9\" barkodunun dizin anahtarı bilinmiyor\n";
    // As text the prices keep the digits of the CSV, so 12.50 stays 12.50 where Double gives 12.5.
    // The record with an unquoted empty price still has null there.
    QTest::newRow("text price") << QStringList{"--price-type", "text"} << kProductsCsv
                                << QByteArray("barkod,urun,satis\n"
                                              "\"8690000000011\",\"Çay 500 g\",\"12.50\"\n"
                                              "\"86;9\",\"Süt \"\"tam\"\" yağlı\",\"0.99\"\n"
                                              "\"O'Neil\",\"Şeker 'küp'\",\"1\"\n"
                                              "\"123\",,\n"
                                              ",\"İğne\",\"-12000.5\"\n")
                                << 5
                                << noIndex + ": 3. satır: barkod sütunu: \"86;9\" barkodunun dizin anahtarı bilinmiyor\n";
    // Text prices go through no price parsing: a currency sign and the blanks around a value are
    // kept.
    QTest::newRow("text price as it stands")
        << QStringList{"--price-type", "text"} << QByteArray("barkod;urun;satis\n1;a;12.000,50 TL\n2;b; 7 \n")
        << QByteArray("barkod,urun,satis\n\"1\",\"a\",\"12.000,50 TL\"\n\"2\",\"b\",\" 7 \"\n") << 2
        << QByteArray();
    // Compression changes how the text is stored, not what is read back, so the expected export is
    // the same as without it.
    QTest::newRow("compressed text") << QStringList{"--compress-text"} << kProductsCsv << currency << 5
                                     << noIndex +
                                            ": 3. satır: barkod sütunu: \"86;9\" barkodunun dizin anahtarı bilinmiyor\n";
    QTest::newRow("memo name") << QStringList{"--name-type", "memo"} << kProductsCsv << currency << 5
                               << noIndex + ": 3. satır: barkod sütunu: \"86;9\" barkodunun dizin anahtarı bilinmiyor\n";
    // Combines the options that affect storage, to show that they don't disturb one another.
    QTest::newRow("memo name, compressed, encoded, password")
        << QStringList{"--name-type", "memo", "--compress-text", "--encode", "--password", "şifre"}
        << kProductsCsv << currency << 5
        << noIndex + ": 3. satır: barkod sütunu: \"86;9\" barkodunun dizin anahtarı bilinmiyor\n";
    // The break inside the quoted name belongs to the value, while the blank lines around the
    // records produce none, so two rows are expected.
    QTest::newRow("BOM, CRLF, line break in a field, blank lines")
        << QStringList{}
        << QByteArray("\xEF\xBB\xBF"
                      "barkod;urun;satis\r\n\r\n1;\"iki\nsatır\";0.07\r\n\r\n2;x;3\r\n\r\n")
        << QByteArray("barkod,urun,satis\n\"1\",\"iki\nsatır\",0.0700\n\"2\",\"x\",3.0000\n") << 2
        << QByteArray();
    QTest::newRow("no final line end")
        << QStringList{} << QByteArray("barkod;urun;satis\n1;a;2")
        << QByteArray("barkod,urun,satis\n\"1\",\"a\",2.0000\n") << 1 << QByteArray();
    QTest::newRow("header only") << QStringList{} << QByteArray("barkod;urun;satis\n")
                                 << QByteArray("barkod,urun,satis\n") << 0 << QByteArray();
    // Access 97 files of the same rows, with the index where every barcode has a key; text in
    // code page 1254 unless --codepage says otherwise.
    const QStringList jet3{"--format", "jet3"};
    const QByteArray semicolonNote = noIndex + ": 3. satır: barkod sütunu: \"86;9\" barkodunun dizin anahtarı bilinmiyor\n";
    QTest::newRow("jet3 currency") << jet3 << kProductsCsv << currency << 5 << semicolonNote;
    QTest::newRow("jet3 double") << jet3 + QStringList{"--price-type", "double"} << kProductsCsv << doubles
                                 << 5 << semicolonNote;
    // €, ‰, Œ and š lie between 0x80 and 0x9F in code page 1254, a range where Latin-5 has no
    // letters. The quoted empty price is empty text, which mdb-export prints like null.
    QTest::newRow("jet3 text price") << jet3 + QStringList{"--price-type", "text", "--codepage", "1254"}
                                     << QByteArray("barkod;urun;satis\n1;a;12.000,50 TL\n2;€ ‰ Œ š;\"\"\n")
                                     << QByteArray("barkod,urun,satis\n\"1\",\"a\",\"12.000,50 TL\"\n"
                                                   "\"2\",\"€ ‰ Œ š\",\n")
                                     << 2 << QByteArray();
    QTest::newRow("jet3 memo name, encoded, password")
        << jet3 + QStringList{"--name-type", "memo", "--encode", "--password", "şifre"} << kProductsCsv
        << currency << 5 << semicolonNote;
    // Þ, Ð, ý and ž exist in code page 1252 but not in 1254, so this name can be stored only if
    // --codepage takes effect. The barcode Æ1 has no known index key, hence the note.
    QTest::newRow("jet3 code page 1252")
        << jet3 + QStringList{"--codepage", "1252"}
        << QByteArray("barkod;urun;satis\nÆ1;Crème brûlée, Smørrebrød, Þór, Ðý, Žižek;1.5\n")
        << QByteArray("barkod,urun,satis\n\"Æ1\",\"Crème brûlée, Smørrebrød, Þór, Ðý, Žižek\",1.5000\n") << 1
        << noIndex + ": 2. satır: barkod sütunu: \"Æ1\" barkodunun dizin anahtarı bilinmiyor\n";
    // 50, 255 and 50 characters are the longest the columns take; the bad-input rows go one
    // beyond. The letter ğ takes two bytes in the UTF-8 input but counts as one character.
    QTest::newRow("jet3 longest texts")
        << jet3 + QStringList{"--price-type", "text"}
        << "barkod;urun;satis\n" + QByteArray(50, '1') + ";" + QString(255, u'ğ').toUtf8() + ";" +
               QByteArray(50, '5') + "\n"
        << "barkod,urun,satis\n\"" + QByteArray(50, '1') + "\",\"" + QString(255, u'ğ').toUtf8() + "\",\"" +
               QByteArray(50, '5') + "\"\n"
        << 1 << QByteArray();
    // An index that was not asked for leaves no note, so this row expects both an empty standard
    // error and no index.
    QTest::newRow("jet3 long barcode, index none")
        << jet3 + QStringList{"--barcode-type", "long", "--index", "none"}
        << QByteArray("barkod;urun;satis\n0000000000001;a;1\n")
        << QByteArray("barkod,urun,satis\n1,\"a\",1.0000\n") << 1 << QByteArray();
    QTest::newRow("longest texts") << QStringList{"--price-type", "text"}
                                   << "barkod;urun;satis\n" + QByteArray(50, '1') + ";" +
                                          QString(255, u'ğ').toUtf8() + ";" + QByteArray(50, '5') + "\n"
                                   << "barkod,urun,satis\n\"" + QByteArray(50, '1') + "\",\"" +
                                          QString(255, u'ğ').toUtf8() + "\",\"" + QByteArray(50, '5') + "\"\n"
                                   << 1 << QByteArray();

    // Number barcodes: leading zeros dropped, the limits of each type, empty fields null.
    QTest::newRow("long barcode")
        << QStringList{"--barcode-type", "long"}
        << QByteArray(
               "barkod;urun;satis\n0000000000001;a;1\n-2147483648;b;2\n2147483647;c;3\n;d;4\n\"\";e;5\n")
        << QByteArray("barkod,urun,satis\n1,\"a\",1.0000\n-2147483648,\"b\",2.0000\n2147483647,\"c\",3.0000\n"
                      ",\"d\",4.0000\n,\"e\",5.0000\n")
        << 5 << QByteArray();
    // 9007199254740992 is 2^53, up to which a double holds every whole number exactly. The zeros
    // in front of the first barcode disappear because the column holds a number.
    const QByteArray wideBarcodes = "barkod;urun;satis\n0008690000000011;a;1\n-9007199254740992;b;2\n"
                                    "9007199254740992;c;3\n;d;4\n";
    const QByteArray wideExported =
        "barkod,urun,satis\n8690000000011,\"a\",1.0000\n-9007199254740992,\"b\",2.0000\n"
        "9007199254740992,\"c\",3.0000\n,\"d\",4.0000\n";
    QTest::newRow("double barcode")
        << QStringList{"--barcode-type", "double"} << wideBarcodes << wideExported << 4
        << noIndex + ": 3. satır: barkod sütunu: \"-9007199254740992\" barkodunun dizin anahtarı bilinmiyor\n";
    // For Decimal no key is known at all, so the note speaks of the type and names no line.
    QTest::newRow("decimal barcode")
        << QStringList{"--barcode-type", "decimal"} << wideBarcodes << wideExported << 4
        << QByteArray(
               "zolvek-mkdb: barkod dizini yazılmıyor: Decimal türünde bir barkodun dizin anahtarları bilinmiyor\n");
    // Eighteen nines is the most the tool takes for a Decimal barcode, in both signs; nineteen
    // digits are refused in the bad-input rows.
    QTest::newRow("largest decimal barcode")
        << QStringList{"--barcode-type", "decimal"}
        << QByteArray("barkod;urun;satis\n999999999999999999;a;1\n-999999999999999999;b;2\n")
        << QByteArray(
               "barkod,urun,satis\n999999999999999999,\"a\",1.0000\n-999999999999999999,\"b\",2.0000\n")
        << 2
        << QByteArray(
               "zolvek-mkdb: barkod dizini yazılmıyor: Decimal türünde bir barkodun dizin anahtarları bilinmiyor\n");
    // 922337203685477 is the whole part of the largest Currency value, 922337203685477.5807. The
    // barcodes are exported with four decimals like any other amount.
    QTest::newRow("currency barcode")
        << QStringList{"--barcode-type", "currency"}
        << QByteArray("barkod;urun;satis\n08690000000011;a;1\n922337203685477;b;2\n-922337203685477;c;3\n")
        << QByteArray(
               "barkod,urun,satis\n8690000000011.0000,\"a\",1.0000\n922337203685477.0000,\"b\",2.0000\n"
               "-922337203685477.0000,\"c\",3.0000\n")
        << 3
        << QByteArray(
               "zolvek-mkdb: barkod dizini yazılmıyor: Currency türünde bir barkodun dizin anahtarları bilinmiyor\n");
}

// Reads one written file through five mdbtools calls, so that the content, the count, the list of
// tables, the index and the format version are confirmed by a reader that shares no code with the
// tool.
void MkdbTool::csvRoundTrip() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, csv);
    QFETCH(QByteArray, exported);
    QFETCH(int, rows);
    QFETCH(QByteArray, note);

    const QString input = dir_.filePath(QStringLiteral("in.csv"));
    const QString output = dir_.filePath(QStringLiteral("out.mdb"));
    QVERIFY(writeFile(input, csv));
    const Run made = mkdb(options + QStringList{input, output});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    // replace changes note in place, which leaves an empty note empty, so the isEmpty test further
    // down still tells whether an index is expected.
    QCOMPARE(made.err, note.replace("%in", QFile::encodeName(input)));
    // Without a note the index on barkod is there, in both formats, unless --index none.
    const bool jet3 = options.join(u' ').contains(QStringLiteral("--format jet3"));
    const bool noneAsked = options.join(u' ').contains(QStringLiteral("--index none"));
    QCOMPARE(indexStatements(output), note.isEmpty() && !noneAsked ? kPlainIndex : QByteArray());

    QCOMPARE(runProgram(mdbTool("mdb-export"), {output, "urunler"}).out, exported);
    // Asked for separately because a line break inside a name makes the lines of the export a poor
    // measure of the rows.
    QCOMPARE(runProgram(mdbTool("mdb-count"), {output, "urunler"}).out.trimmed(), QByteArray::number(rows));
    // The system tables that the format needs must not show up among the user's tables.
    QCOMPARE(runProgram(mdbTool("mdb-tables"), {"-1", output}).out, QByteArray("urunler\n"));
    QCOMPARE(runProgram(mdbTool("mdb-ver"), {output}).out, QByteArray(jet3 ? "JET3\n" : "JET4\n"));
}

void MkdbTool::emptyTextIsNotNull() {
    // mdb-export prints null and empty text alike; libmdb's null mask tells them apart.
    const QString input = dir_.filePath(QStringLiteral("empty.csv"));
    const QString output = dir_.filePath(QStringLiteral("empty.mdb"));
    // The first record reads null, empty, null and the second empty, null, empty, so every column
    // is seen in both states. Text prices are needed, since a number can't be empty text.
    QVERIFY(writeFile(input, "barkod;urun;satis\n;\"\";\n\"\";;\"\"\n"));
    QCOMPARE(mkdb({"--price-type", "text", input, output}).exitCode, 0);
    const LibmdbTable table = readWithLibmdb(output, QStringLiteral("urunler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.rows.size(), 2);
    // One line for a record, one entry for a column; true stands for null.
    const bool nulls[2][3] = {{true, false, true}, {false, true, false}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(table.rows[r][c].null, nulls[r][c]);
            // The text is empty in both states, so the null flag is the only difference between
            // them.
            QCOMPARE(table.rows[r][c].text, QString());
        }
    }

    // There is no empty number: a quoted empty price is null.
    QVERIFY(writeFile(input, "barkod;urun;satis\n1;a;\"\"\n"));
    QCOMPARE(mkdb({input, output}).exitCode, 0);
    QVERIFY(readWithLibmdb(output, QStringLiteral("urunler")).rows.value(0).value(2).null);
}

// codePageBytes is filled for Jet 3 rows with a password and turns on the check of the stored
// bytes; the other rows leave it empty.
void MkdbTool::password_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("passwordFile"); // written when not empty
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("codePageBytes"); // Jet 3: the password in its code page

    QTest::newRow("none") << QStringList{} << QByteArray() << QString() << QByteArray();
    QTest::newRow("on the command line")
        << QStringList{"--password", "Gizli Şifre"} << QByteArray() << u"Gizli Şifre"_s << QByteArray();
    // Twenty characters is the longest password the tool accepts for this format, so the field has
    // no zeros left at its end.
    QTest::newRow("twenty characters")
        << QStringList{"--password", QString(20, u'ı')} << QByteArray() << QString(20, u'ı') << QByteArray();
    // The first line of the file is the password: the CRLF and everything after it are dropped,
    // while ;, = and " are kept as they are. The option comes last because the test appends the
    // file's path to the list.
    QTest::newRow("from a file") << QStringList{"--password-file"}
                                 << QByteArray("dosya;=\"şifre\r\nsecond line\n") << u"dosya;=\"şifre"_s
                                 << QByteArray();
    QTest::newRow("with encoding") << QStringList{"--encode", "--password", "password"} << QByteArray()
                                   << u"password"_s << QByteArray();
    const QStringList jet3{"--format", "jet3"};
    QTest::newRow("jet3 none") << jet3 << QByteArray() << QString() << QByteArray();
    QTest::newRow("jet3 on the command line")
        << jet3 + QStringList{"--password", "Gizli Şifre"} << QByteArray() << u"Gizli Şifre"_s
        << QByteArray("Gizli \xDE"
                      "ifre");
    // In code page 1254 ı is the single byte FD, so twenty of them fill the 20-byte field exactly.
    QTest::newRow("jet3 twenty characters") << jet3 + QStringList{"--password", QString(20, u'ı')}
                                            << QByteArray() << QString(20, u'ı') << QByteArray(20, '\xFD');
    // The four letters are D0, DD, E6 and 80 in code page 1254. The euro sign lies outside the
    // range where the code page follows Unicode.
    QTest::newRow("jet3 from a file") << jet3 + QStringList{"--password-file"} << QByteArray("Ğİæ€\r\n")
                                      << u"Ğİæ€"_s << QByteArray("\xD0\xDD\xE6\x80");
    QTest::newRow("jet3 with encoding")
        << jet3 + QStringList{"--encode", "--password", "şifre"} << QByteArray() << u"şifre"_s
        << QByteArray("\xFE"
                      "ifre");
}

void MkdbTool::password() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, passwordFile);
    QFETCH(QString, password);
    QFETCH(QByteArray, codePageBytes);

    const QString input = dir_.filePath(QStringLiteral("in.csv"));
    const QString output = dir_.filePath(QStringLiteral("password.mdb"));
    QVERIFY(writeFile(input, kProductsCsv));
    // The path has to land directly behind --password-file to be taken as its value, so it is
    // appended before the input and output paths.
    if (!passwordFile.isEmpty()) {
        const QString keyFile = dir_.filePath(QStringLiteral("password.txt"));
        QVERIFY(writeFile(keyFile, passwordFile));
        options << keyFile;
    }
    const Run made = mkdb(options + QStringList{input, output});
    QVERIFY2(made.exitCode == 0, made.err.constData());

    const QByteArray file = readFile(output);
    const auto header = headerOf(file);
    QVERIFY(header);
    // The header decoder removes the masking itself, so the password comes back as text and can be
    // compared in either format.
    QCOMPARE(QString::fromStdU16String(header->password), password);
    QCOMPARE(header->version, options.contains(u"jet3"_s) ? jet::kVersionJet3 : jet::kVersionJet4);
    // A search in all the forms the password could take in the file: UTF-16, UTF-8 and, for Jet 3,
    // its code page. The search is skipped for an empty password, because every file contains the
    // empty string.
    if (!password.isEmpty())
        QVERIFY2(!file.contains(utf16(password)) && !file.contains(password.toUtf8()) &&
                     (codePageBytes.isEmpty() || !file.contains(codePageBytes)),
                 "password stored in the clear");
    if (!codePageBytes.isEmpty()) {
        // Under the header mask: 20 bytes at 0x42, the password and zeros after it.
        std::vector<std::uint8_t> page(file.begin(), file.begin() + 2048);
        jet::applyHeaderMask(page);
        const QByteArray stored(reinterpret_cast<const char*>(page.data()) + 0x42, 20);
        // "Gizli Şifre" takes 11 bytes, so 9 zeros must follow it.
        QCOMPARE(stored, codePageBytes + QByteArray(20 - codePageBytes.size(), '\0'));
    }
    // libmdb checks no password; the data must still read.
    QCOMPARE(runProgram(mdbTool("mdb-count"), {output, "urunler"}).out.trimmed(), QByteArray("5"));
}

// The sample texts have to be in the form the format stores: UTF-16 for Jet 4, one byte a letter
// in code page 1254 for Jet 3.
void MkdbTool::encodedPages_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QList<QByteArray>>("clearText"); // stored in the plain file, never in the encoded one

    QTest::newRow("jet4") << QStringList{} << 4096
                          << QList<QByteArray>{utf16(u"urunler"_s), utf16(u"Çay 500 g"_s)};
    QTest::newRow("jet3") << QStringList{"--format", "jet3"} << 2048
                          << QList<QByteArray>{"urunler",
                                               "\xC7"
                                               "ay 500 g",
                                               "\xDE"
                                               "eker"};
}

// Writes the same CSV twice, plain and encoded, and uses the plain file as the expected result of
// decoding the other. This needs the two runs to agree in everything except the encoding.
void MkdbTool::encodedPages() {
    QFETCH(QStringList, options);
    QFETCH(int, pageSize);
    QFETCH(QList<QByteArray>, clearText);

    const QString input = dir_.filePath(QStringLiteral("in.csv"));
    const QString plainPath = dir_.filePath(QStringLiteral("plain.mdb"));
    const QString encodedPath = dir_.filePath(QStringLiteral("encoded.mdb"));
    QVERIFY(writeFile(input, kProductsCsv));
    QCOMPARE(mkdb(options + QStringList{input, plainPath}).exitCode, 0);
    QCOMPARE(mkdb(options + QStringList{"--encode", input, encodedPath}).exitCode, 0);

    const QByteArray plain = readFile(plainPath);
    QByteArray encoded = readFile(encodedPath);
    // The cipher replaces bytes within a page and adds none, so both files have the same number of
    // whole pages.
    QCOMPARE(encoded.size(), plain.size());
    QCOMPARE(plain.size() % pageSize, 0);
    // A key of 0 in the header marks a file whose pages are not encoded.
    QCOMPARE(headerOf(plain)->databaseKey, 0u);
    const auto key = headerOf(encoded)->databaseKey;
    QVERIFY(key != 0);
    for (const auto& text : clearText) {
        // Finding the text in the plain file first shows that the search pattern is right; without
        // this, its absence from the encoded file would prove nothing.
        QVERIFY(plain.contains(text));
        QVERIFY(!encoded.contains(text));
    }

    // Decoding every page but the header gives the plain file's pages.
    const auto pages = std::size_t(encoded.size()) / std::size_t(pageSize);
    // Starts at 1 because page 0 is the header, which holds the key and is not under the page
    // cipher.
    for (std::size_t page = 1; page < pages; ++page) {
        std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(encoded.data()) + page * pageSize,
                                      std::size_t(pageSize));
        // The page number goes into the cipher along with the key, so a page decodes only under
        // its own number. RC4 is its own inverse, which is why the same call decodes; it works in
        // place on the encoded copy.
        jet::applyPageCipher(bytes, key, std::uint32_t(page));
        QCOMPARE(encoded.mid(qsizetype(page) * pageSize, pageSize),
                 plain.mid(qsizetype(page) * pageSize, pageSize));
    }
    // mdb-export decodes the pages on its own from the key in the header, which confirms that key
    // and cipher fit together for another reader.
    QCOMPARE(runProgram(mdbTool("mdb-export"), {encodedPath, "urunler"}).out,
             runProgram(mdbTool("mdb-export"), {plainPath, "urunler"}).out);
}

// Prices are a hundredth of the row number, so row 40000 costs 400.00. The last row shows that
// nothing was lost on the way through many pages.
void MkdbTool::generate_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<QString>("barcodeType");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("last");

    // A table without rows is valid. first and last stay empty and are not compared.
    QTest::newRow("none") << QStringList{} << u"currency"_s << u"text"_s << 0 << QByteArray()
                          << QByteArray();
    QTest::newRow("one") << QStringList{} << u"currency"_s << u"text"_s << 1
                         << QByteArray("\"0000000000001\",\"Ürün 1\",0.0100")
                         << QByteArray("\"0000000000001\",\"Ürün 1\",0.0100");
    // Past 512 data pages, where the table's usage map changes form.
    QTest::newRow("currency, past 512 pages") << QStringList{} << u"currency"_s << u"text"_s << 40000
                                              << QByteArray("\"0000000000001\",\"Ürün 1\",0.0100")
                                              << QByteArray("\"0000000040000\",\"Ürün 40000\",400.0000");
    // The odd count makes the last price 400.01, which a double can't hold exactly but must still
    // print in short form.
    QTest::newRow("double") << QStringList{} << u"double"_s << u"text"_s << 40001
                            << QByteArray("\"0000000000001\",\"Ürün 1\",0.01")
                            << QByteArray("\"0000000040001\",\"Ürün 40001\",400.01");
    QTest::newRow("text") << QStringList{} << u"text"_s << u"text"_s << 40005
                          << QByteArray("\"0000000000001\",\"Ürün 1\",\"0.01\"")
                          << QByteArray("\"0000000040005\",\"Ürün 40005\",\"400.05\"");
    // Number barcodes come without quotes and without the padding zeros of the text form.
    QTest::newRow("long barcode") << QStringList{} << u"currency"_s << u"long"_s << 3000
                                  << QByteArray("1,\"Ürün 1\",0.0100")
                                  << QByteArray("3000,\"Ürün 3000\",30.0000");
    QTest::newRow("decimal barcode") << QStringList{} << u"currency"_s << u"decimal"_s << 3000
                                     << QByteArray("1,\"Ürün 1\",0.0100")
                                     << QByteArray("3000,\"Ürün 3000\",30.0000");
    // Jet 3 pages are half the size, and an inline usage map covers 1024 of them.
    const QStringList jet3{"--format", "jet3"};
    QTest::newRow("jet3 none") << jet3 << u"currency"_s << u"text"_s << 0 << QByteArray() << QByteArray();
    // 60000 rows carry the table beyond the 1024 pages that the inline map can describe, so the
    // other map form is written and read in Jet 3 as well.
    QTest::newRow("jet3 currency, past 1024 pages")
        << jet3 << u"currency"_s << u"text"_s << 60000 << QByteArray("\"0000000000001\",\"Ürün 1\",0.0100")
        << QByteArray("\"0000000060000\",\"Ürün 60000\",600.0000");
    QTest::newRow("jet3 double, code page 1252")
        << jet3 + QStringList{"--codepage", "1252"} << u"double"_s << u"text"_s << 3001
        << QByteArray("\"0000000000001\",\"Ürün 1\",0.01")
        << QByteArray("\"0000000003001\",\"Ürün 3001\",30.01");
    QTest::newRow("jet3 text, memo name, long barcode")
        << jet3 + QStringList{"--name-type", "memo"} << u"text"_s << u"long"_s << 3005
        << QByteArray("1,\"Ürün 1\",\"0.01\"") << QByteArray("3005,\"Ürün 3005\",\"30.05\"");
}

void MkdbTool::generate() {
    QFETCH(QStringList, options);
    QFETCH(QString, priceType);
    QFETCH(QString, barcodeType);
    QFETCH(int, rows);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, last);

    const QString output = dir_.filePath(QStringLiteral("generated.mdb"));
    // The row count takes the place of the input CSV, so a single path, the output, follows it.
    const Run made = mkdb(options + QStringList{"--price-type", priceType, "--barcode-type", barcodeType,
                                                "--generate", QString::number(rows), output});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    QCOMPARE(runProgram(mdbTool("mdb-count"), {output, "urunler"}).out.trimmed(), QByteArray::number(rows));
    const QList<QByteArray> lines = runProgram(mdbTool("mdb-export"), {output, "urunler"}).out.split('\n');
    QCOMPARE(lines.size(), rows + 2); // the header, the rows, the empty text after the last line end
    QCOMPARE(lines.front(), QByteArray("barkod,urun,satis"));
    if (rows > 0) {
        QCOMPARE(lines[1], first);
        QCOMPARE(lines[rows], last);
    }
    // Checks the barcode of every row, so that a row lost, doubled or out of order within the file
    // is found, not just one at the ends.
    for (int i = 1; i <= rows; ++i) {
        // The comma after the barcode is part of the expected start; without it row 1 would also
        // accept a line that begins with 10.
        const QString barkod = barcodeType == u"text"
                                   ? QStringLiteral("\"%1\",").arg(i, 13, 10, QLatin1Char('0'))
                                   : QStringLiteral("%1,").arg(i);
        // Compared with a plain if, and the message is built only on a mismatch, which names the
        // line among tens of thousands.
        if (!lines[i].startsWith(barkod.toUtf8()))
            QFAIL(qPrintable(QStringLiteral("line %1: %2").arg(i).arg(QString::fromUtf8(lines[i]))));
    }
}

// The statements are the SQL that mdb-schema derives from the file, so the kind of index is judged
// from what was stored and not from what the tool says.
void MkdbTool::indexOption_data() {
    QTest::addColumn<QStringList>("options"); // "%in" is replaced by the CSV
    QTest::addColumn<QByteArray>("statements");

    const QByteArray unique = "CREATE UNIQUE INDEX \"urunler_barkod_idx\" ON \"urunler\" (\"barkod\");\n";
    // A primary key is written by mdb-schema as a constraint on the table, which is why
    // indexStatements looks for two patterns.
    const QByteArray primary =
        "ALTER TABLE \"urunler\" ADD CONSTRAINT \"urunler_pkey\" PRIMARY KEY (\"barkod\");\n";
    QTest::newRow("default") << QStringList{"%in"} << kPlainIndex;
    QTest::newRow("plain") << QStringList{"--index", "plain", "%in"} << kPlainIndex;
    QTest::newRow("unique") << QStringList{"--index", "unique", "%in"} << unique;
    QTest::newRow("primary key") << QStringList{"--index", "primary", "%in"} << primary;
    QTest::newRow("none") << QStringList{"--index", "none", "%in"} << QByteArray();
    // A repeated --index is allowed and the later one replaces the earlier, unlike --password,
    // which may be given once.
    QTest::newRow("the last choice holds")
        << QStringList{"--index", "primary", "--index", "unique", "%in"} << unique;
    // Names no %in, so the CSV the test writes is not used: the generated barcodes differ from row
    // to row and satisfy a primary key.
    QTest::newRow("generated, primary key")
        << QStringList{"--index", "primary", "--generate", "2000"} << primary;
    QTest::newRow("long barcodes, unique")
        << QStringList{"--barcode-type", "long", "--index", "unique", "%in"} << unique;
    QTest::newRow("double barcodes, primary key")
        << QStringList{"--barcode-type", "double", "--index", "primary", "--generate", "10"} << primary;
}

void MkdbTool::indexOption() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, statements);

    // Distinct to a unique index; the plain ones take the same letters in other case too.
    const QString input = dir_.filePath(QStringLiteral("index.csv"));
    const QString output = dir_.filePath(QStringLiteral("index.mdb"));
    // Ab1 and ab1 count as the same key, so they fit a plain index and would break a unique one.
    // The other CSV has distinct barcodes that are also whole numbers, as the rows with number
    // types need.
    const QByteArray csv = statements.startsWith("CREATE INDEX")
                               ? "barkod;urun;satis\n12;a;1\nAb1;b;2\nab1;c;3\n"
                               : "barkod;urun;satis\n12;a;1\n0;b;2\n3;c;3\n";
    QVERIFY(writeFile(input, csv));
    options.replaceInStrings(QStringLiteral("%in"), input);
    const Run made = mkdb(options + QStringList{output});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    // With these barcodes an index can be written, so there must be no note either.
    QCOMPARE(made.err, QByteArray());
    QCOMPARE(indexStatements(output), statements);
}

// Messages are matched as parts of standard error, so a row gives as much of the text as its case
// is about. Several rows go one step beyond a limit that a round-trip row reaches exactly.
void MkdbTool::badInput_data() {
    QTest::addColumn<QStringList>("options"); // before INPUT OUTPUT; "%in" and "%out" are replaced
    QTest::addColumn<QByteArray>("csv");      // written to %in unless the case names no %in
    // 2 stands for a command line that can't be used as given, 1 for a run that failed on the
    // data, the files or the writing.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QStringList io{"%in", "%out"};
    const QByteArray header = "barkod;urun;satis\n";
    // Excel's General format writes a 13-digit barcode so; the last digits are gone.
    const QString exponentFix = u"Excel'de barkod sütununu seçip Hücreleri Biçimlendir'den Metin (ya da 0 ondalıklı "
                                "Sayı) yapın ve dosyayı yeniden CSV olarak kaydedin"_s;
    // The shared parts of the message are joined in the loop below, so an entry gives only the
    // options and the barcode as it stands in the CSV.
    const struct {
        const char* name;
        QStringList options;
        QByteArray barcode;
    } exponentBarcodes[] = {
        {"exponent barcode, Turkish settings", io, "8,69E+12"},
        {"exponent barcode, decimal point", io, "8.69E+12"},
        {"exponent barcode, small e", io, "8,69001e+12"},
        {"exponent barcode, whole mantissa", io, "9E+12"},
        {"exponent barcode, quoted with blanks", io, "\" 8,69E+12 \""},
        {"exponent barcode, number barkod", {"--barcode-type", "double", "%in", "%out"}, "8,69E+12"},
        {"exponent barcode, no index", {"--index", "none", "%in", "%out"}, "8,69E+12"},
    };
    for (const auto& row : exponentBarcodes)
        QTest::newRow(row.name) << row.options << header + "8690000000011;Çay;1\n" + row.barcode + ";Şeker;2\n" << 1
                                << u"3. satır: barkod sütunu: \""_s + QString::fromUtf8(row.barcode).remove(u'"').trimmed() +
                                       u"\" bir barkod değil, Excel'in bilimsel sayı biçimi: barkodun son haneleri "
                                       "kaybolmuş, pencere bu ürünü bulamaz. Çözüm: "_s + exponentFix;
    // Neither this row nor the next names %in, so no CSV is written and the folder starts out
    // empty.
    QTest::newRow("missing CSV") << QStringList{"%dir/yok.csv", "%out"} << QByteArray() << 1
                                 << u"yok.csv okunamıyor"_s;
    QTest::newRow("CSV is a folder") << QStringList{"%dir", "%out"} << QByteArray() << 1 << u"okunamıyor"_s;
    QTest::newRow("empty CSV") << io << QByteArray() << 1
                               << u"dosya boş; ilk satır sütunların adlarını vermeli, örneğin Barkod;Ürün;Satış"_s;
    // '|' is not taken as a separator, so the header is a single column and all three names are
    // reported missing at once.
    QTest::newRow("wrong header")
        << io << QByteArray("barkod|urun|satis\n1|a|2\n") << 1
        << u"1. satır: barkod, urun, satis sütunu yok; ilk satır sütunların adlarını vermeli, örneğin "
           "Barkod;Ürün;Satış. Sütunlar başka adlardaysa adlarını --barcode-column, --name-column ve "
           "--price-column ile verin."_s;
    // A column called Fiyat resembles satis but is not used in its place without being asked for.
    QTest::newRow("price column missing")
        << io << QByteArray("Barkod;Ürün;Fiyat\n1;a;2\n") << 1 << u"1. satır: satis sütunu yok"_s;
    // The CSV consists of a header alone: the columns are checked even when there are no records.
    QTest::newRow("column given by name, not in the header")
        << QStringList{"--price-column", "Fiyatı", "%in", "%out"} << header << 1 << u"1. satır: Fiyatı sütunu yok"_s;
    QTest::newRow("empty column name")
        << QStringList{"--name-column", " ", "%in", "%out"} << header << 2 << u"--name-column bir sütun adı ister"_s;
    QTest::newRow("UTF-8, then a Windows-1254 line")
        << io << header + "1;Çay;2\n2;\xDE" "eker;3\n" << 1
        << u"3. satır: UTF-8 olmayan bir bayt var, oysa önceki satırlar UTF-8; dosyayı tek bir kodlamayla, CSV UTF-8 olarak yeniden kaydedin"_s;
    // The byte order mark already promises UTF-8, so the first other byte is an error even though
    // no UTF-8 letter came before it.
    QTest::newRow("byte order mark, then not UTF-8")
        << io << "\xEF\xBB\xBF" + header + "1;\xC7" "ay;2\n" << 1
        << u"2. satır: UTF-8 olmayan bir bayt var, oysa dosya UTF-8'in bayt sırası işaretiyle başlıyor"_s;
    QTest::newRow("quote never closed") << io << header + "1;\"a;2\n3;b;4\n"
                                        << 1 << u"2. satır: urun sütunu: tırnakla açılan alan kapanmıyor"_s;
    QTest::newRow("text after a closing quote") << io << header + "1;\"a\"b;2\n"
                                                << 1 << u"2. satır: urun sütunu: kapanan tırnaktan sonra metin var"_s;
    QTest::newRow("too few fields") << io << header + "1;2;3\n4;5\n" << 1
                                    << u"3. satır: 2 alan var, ilk satırda ise 3 sütun"_s;
    QTest::newRow("too many fields") << io << header + "1;2;3;4\n" << 1
                                     << u"2. satır: 4 alan var, ilk satırda ise 3 sütun"_s;
    // 12,50 can be read only with ',' and 7.25 only with '.', while the 3 between them fits both.
    // The message has to name both lines, as either could be the wrong one.
    QTest::newRow("decimal comma and point in one file")
        << io << header + "1;a;12,50\n2;b;3\n3;c;7.25\n"
        << 1
        << u"4. satır: satis sütunu: \"7.25\" fiyatının ondalık işareti '.', ama 2. satırdaki \"12,50\" fiyatınınki "
           "','; bir dosyadaki fiyatların hepsi aynı işareti kullanmalı"_s;
    // 1.500, 12 and 2,250 can each be read under either mark, so nothing in the file decides
    // between 1500 and 1.5, and the tool asks for --decimal instead of choosing.
    QTest::newRow("thousands only, read both ways")
        << io << header + "1;a;1.500\n2;b;12\n3;c;2,250\n"
        << 1
        << u"2. satır: satis sütunu: \"1.500\" fiyatı ondalık işareti ',' ile 1500, '.' ile 1.500 okunur ve dosyadaki "
           "hiçbir fiyat hangisi olduğunu göstermiyor; --decimal comma ya da --decimal dot verin"_s;
    QTest::newRow("thousands in the wrong places")
        << io << header + "1;a;12,50\n2;b;1.50,00\n" << 1
        << u"3. satır: satis sütunu: \"1.50,00\" bir para tutarı değil; tutar rakamlarla, ondalık işareti ','"_s;
    // The unquoted decimal comma splits the price in two, so the error shows up as a fourth field
    // and not as a bad amount.
    QTest::newRow("comma-separated file, price not quoted")
        << io << QByteArray("barkod,urun,satis\n1,a,12,50\n") << 1 << u"2. satır: 4 alan var"_s;
    QTest::newRow("currency sign") << io << header + "1;a;12,50 TL\n"
                                   << 1 << u"2. satır: satis sütunu: \"12,50 TL\" bir para tutarı değil"_s;
    QTest::newRow("decimal mark given, a price written otherwise")
        << QStringList{"--decimal", "dot", "%in", "%out"} << header + "1;a;12,50\n"
        << 1 << u"2. satır: satis sütunu: \"12,50\" bir para tutarı değil; tutar rakamlarla, ondalık işareti '.'"_s;
    QTest::newRow("unknown decimal mark") << QStringList{"--decimal", "point", "%in", "%out"} << header << 2
                                          << u"--decimal comma ya da dot alır, point değil"_s;
    // Currency holds four decimals; a fifth is refused and not rounded away.
    QTest::newRow("five decimals in a currency") << io << header + "1;a;1.00001\n"
                                                 << 1 << u"bir para tutarı değil"_s;
    // One ten-thousandth more than the largest amount a signed 64-bit count can hold.
    QTest::newRow("currency out of range") << io << header + "1;a;922337203685477.5808\n"
                                           << 1 << u"bir para tutarı değil"_s;
    QTest::newRow("letters in a double")
        << QStringList{"--price-type", "double", "%in", "%out"} << header + "1;a;on iki\n"
        << 1 << u"bir sayı değil"_s;
    QTest::newRow("barkod too long") << io << header + QByteArray(51, '1') + ";a;1\n"
                                     << 1 << u"2. satır: barkod sütunu: 51 karakterlik metin, sütunun alabileceği 50 karakterden uzun"_s;
    // The 256 letters take 512 bytes in the UTF-8 input, so the number in the message shows that
    // characters are counted.
    QTest::newRow("urun too long") << io << header + "1;" + QString(256, u'ü').toUtf8() + ";1\n"
                                   << 1 << u"2. satır: urun sütunu: 256 karakterlik metin, sütunun alabileceği 255 karakterden uzun"_s;
    QTest::newRow("text price too long")
        << QStringList{"--price-type", "text", "%in", "%out"} << header + "1;a;" + QByteArray(51, '9') + "\n"
        << 1 << u"satis sütunu: 51 karakterlik metin"_s;
    // Built from the writer's own limit plus one, while the expected message has the number
    // written out: if the limit changes, the text here must follow.
    QTest::newRow("memo too long") << QStringList{"--name-type", "memo", "%in", "%out"}
                                   << header + "1;" + QByteArray(int(jet::kMaxMemoLength) + 1, 'm') + ";1\n"
                                   << 1 << u"urun sütunu: 1048577 karakterlik metin"_s;
    // The word at the start of this password is what the test searches for in the error output, so
    // the two must be changed together. The length is found by the writer, which is why the exit
    // code is 1.
    QTest::newRow("password over 20 characters")
        << QStringList{"--password", "cokuzunbirsifre-21-ch", "%in", "%out"} << header << 1
        << u"veritabanı yazılamadı: the password is longer than 20 characters"_s;
    QTest::newRow("password file missing") << QStringList{"--password-file", "%dir/yok.txt", "%in", "%out"}
                                           << header << 2 << u"parola dosyası"_s;
    QTest::newRow("two passwords") << QStringList{"--password", "a", "--password", "b", "%in", "%out"}
                                   << header << 2 << u"parolayı bir kez verin"_s;
    QTest::newRow("unknown option") << QStringList{"--sifre", "x", "%in", "%out"} << header << 2
                                    << u"bilinmeyen seçenek --sifre"_s;
    QTest::newRow("unknown price type") << QStringList{"--price-type", "money", "%in", "%out"} << header << 2
                                        << u"--price-type currency, double ya da text alır, money değil"_s;
    const QStringList asLong{"--barcode-type", "long", "%in", "%out"};
    QTest::newRow("letters in a number barcode")
        << asLong << header + "1;a;1\n86A;b;2\n"
        << 1 << u"3. satır: barkod sütunu: \"86A\" bir tam sayı değil; Long türündeki barkod tam sayı ister"_s;
    QTest::newRow("fraction in a currency barcode")
        << QStringList{"--barcode-type", "currency", "%in", "%out"} << header + "12.5;a;1\n"
        << 1 << u"\"12.5\" bir tam sayı değil; Currency türündeki barkod tam sayı ister"_s;
    // A sign without digits must not pass as zero.
    QTest::newRow("sign alone as a barcode") << asLong << header + "-;a;1\n"
                                             << 1 << u"bir tam sayı değil"_s;
    QTest::newRow("spaces around a number barcode") << asLong << header + " 5;a;1\n"
                                                    << 1 << u"bir tam sayı değil"_s;
    QTest::newRow("long barcode too large")
        << asLong << header + "2147483648;a;1\n"
        << 1
        << u"\"2147483648\" Long türündeki barkoda sığmaz; bu tür -2147483648 ile 2147483647 arasındaki tam sayıları alır"_s;
    QTest::newRow("long barcode too small") << asLong << header + "-2147483649;a;1\n"
                                            << 1 << u"Long türündeki barkoda sığmaz"_s;
    // 9007199254740993 is 2^53 + 1, which a double would round to its neighbour, so another
    // barcode would end up in the file.
    QTest::newRow("double barcode past exact whole numbers")
        << QStringList{"--barcode-type", "double", "%in", "%out"} << header + "9007199254740993;a;1\n"
        << 1 << u"Double türündeki barkoda sığmaz"_s;
    // Times 10000 this is more than a signed 64-bit number holds; one less still fits and is a
    // round-trip row.
    QTest::newRow("currency barcode too large")
        << QStringList{"--barcode-type", "currency", "%in", "%out"} << header + "922337203685478;a;1\n"
        << 1 << u"Currency türündeki barkoda sığmaz"_s;
    QTest::newRow("decimal barcode of 19 digits")
        << QStringList{"--barcode-type", "decimal", "%in", "%out"} << header + "1000000000000000000;a;1\n"
        << 1 << u"Decimal türündeki barkoda sığmaz"_s;
    // Too long even for a 64-bit integer. It still has to be reported as out of range and not as
    // something other than a whole number.
    QTest::newRow("decimal barcode of 30 digits")
        << QStringList{"--barcode-type", "decimal", "%in", "%out"} << header + QByteArray(30, '7') + ";a;1\n"
        << 1 << u"Decimal türündeki barkoda sığmaz"_s;
    QTest::newRow("unknown barcode type")
        << QStringList{"--barcode-type", "integer", "%in", "%out"} << header << 2
        << u"--barcode-type text, long, double, currency ya da decimal alır, integer değil"_s;
    // Index keys ignore letter case, so ab and AB collide. The message gives the earlier line and
    // its spelling, because a search for AB would not find it.
    QTest::newRow("barcode twice in a unique index, letter case aside")
        << QStringList{"--index", "unique", "%in", "%out"} << header + "ab;a;1\n1;b;2\nAB;c;3\n"
        << 1
        << u"4. satır: barkod sütunu: \"AB\" barkodu 2. satırda \"ab\" olarak da var: dizin her barkodu bir kez alır "
           "ve büyük/küçük harf fark etmez"_s;
    // As text 01 and 1 differ, but a Long column stores the same number for both.
    QTest::newRow("number barcode twice in a primary key")
        << QStringList{"--barcode-type", "long", "--index", "primary", "%in", "%out"}
        << header + "01;a;1\n1;b;2\n"
        << 1
        << u"3. satır: barkod sütunu: \"1\" barkodu 2. satırda \"01\" olarak da var: birincil anahtar her barkodu bir "
           "kez alır ve sayı olarak ikisi eşit"_s;
    QTest::newRow("same barcode twice in a primary key")
        << QStringList{"--index", "primary", "%in", "%out"} << header + "7;a;1\n8;b;2\n7;c;3\n"
        << 1
        << u"4. satır: barkod sütunu: \"7\" barkodu 2. satırda da var; birincil anahtar her barkodu bir kez alır"_s;
    // A primary key admits no null, so an empty barcode is an error here, while the default index
    // accepts it.
    QTest::newRow("no barcode in a primary key")
        << QStringList{"--index", "primary", "%in", "%out"} << header + "7;a;1\n;b;2\n"
        << 1 << u"3. satır: barkod sütunu: barkod boş, ama birincil anahtar her satırda bir barkod ister"_s;
    // Without --index such a barcode costs only the index and leaves a note; once an index is
    // asked for by name, the run fails instead of dropping it.
    QTest::newRow("index chosen, a barcode without a known key")
        << QStringList{"--index", "plain", "%in", "%out"} << header + "7;a;1\n\"8-6\";b;2\n"
        << 1 << u"3. satır: barkod sütunu: \"8-6\" barkodunun dizin anahtarı bilinmiyor; dosyayı --index none ile dizinsiz yazın"_s;
    QTest::newRow("unique index on decimal barcodes")
        << QStringList{"--barcode-type", "decimal", "--index", "unique", "%in", "%out"} << header + "1;a;1\n"
        << 1 << u"Decimal türünde bir barkodun dizin anahtarları bilinmiyor; dosyayı --index none ile dizinsiz yazın"_s;
    QTest::newRow("unknown index") << QStringList{"--index", "yes", "%in", "%out"} << header << 2
                                   << u"--index plain, unique, primary ya da none alır, yes değil"_s;
    QTest::newRow("unknown name type") << QStringList{"--name-type", "long", "%in", "%out"} << header << 2
                                       << u"--name-type text ya da memo alır"_s;
    // The option stands last, so there is nothing behind it to take as its value.
    QTest::newRow("option without its value")
        << QStringList{"%in", "%out", "--price-type"} << header << 2 << u"--price-type bir değer ister"_s;
    QTest::newRow("no output") << QStringList{"%in"} << header << 2
                               << u"bir girdi CSV dosyası ve bir çıktı dosyası verin"_s;
    QTest::newRow("row count not a number") << QStringList{"--generate", "bin", "%out"} << QByteArray() << 2
                                            << u"--generate 0 ile 100000000 arasında bir satır sayısı alır"_s;
    QTest::newRow("negative row count")
        << QStringList{"--generate", "-5", "%out"} << QByteArray() << 2 << u"--generate 0 ile 100000000 arasında bir satır sayısı alır"_s;
    QTest::newRow("generate and a CSV") << QStringList{"--generate", "5", "%in", "%out"} << header << 2
                                        << u"--generate N ardından çıktı dosyasını verin"_s;
    // Both ş and ı are absent from code page 1252; ş comes first in Işık and is the one reported.
    QTest::newRow("jet3 letter not in code page 1252")
        << QStringList{"--format", "jet3", "--codepage", "1252", "%in", "%out"} << header + "1;Işık;2\n"
        << 1 << u"2. satır: yazılamadı: table urunler: column urun: \"ş\" is not in code page 1252"_s;
    // Code page 1254 has Ğ in the place where 1252 has Ð, so the letter has no byte there.
    QTest::newRow("jet3 letter not in code page 1254")
        << QStringList{"--format", "jet3", "%in", "%out"} << header + "Ð;x;2\n"
        << 1 << u"2. satır: yazılamadı: table urunler: column barkod: \"Ð\" is not in code page 1254"_s;
    QTest::newRow("jet3 memo letter not in the code page")
        << QStringList{"--format", "jet3", "--name-type", "memo", "%in", "%out"} << header + "1;чай;2\n"
        << 1 << u"column urun: \"ч\" is not in code page 1254"_s;
    QTest::newRow("jet3 password letter not in the code page")
        << QStringList{"--format", "jet3", "--codepage", "1252", "--password", "şifre", "%in", "%out"}
        << header << 1 << u"veritabanı yazılamadı: the password holds a character that is not in code page 1252"_s;
    QTest::newRow("unknown format") << QStringList{"--format", "jet5", "%in", "%out"} << header << 2
                                    << u"--format jet4, jet3 ya da accdb alır, jet5 değil"_s;
    QTest::newRow("unknown code page") << QStringList{"--format", "jet3", "--codepage", "1250", "%in", "%out"}
                                       << header << 2 << u"--codepage 1254 ya da 1252 alır, 1250 değil"_s;
    // The format defaults to jet4, which stores Unicode, so a code page has no meaning and is
    // refused instead of ignored.
    QTest::newRow("code page for jet4") << QStringList{"--codepage", "1254", "%in", "%out"} << header << 2
                                        << u"--codepage, --format jet3 ister"_s;
    QTest::newRow("jet3 barcode without an index key, index chosen")
        << QStringList{"--format", "jet3", "--index", "unique", "%in", "%out"} << header + "1;a;1\nğ;b;2\n"
        << 1 << u"3. satır: barkod sütunu: \"ğ\" barkodunun dizin anahtarı bilinmiyor; dosyayı --index none ile dizinsiz yazın"_s;
    // This row and the two after it pair an option with a format that does not offer it. That is
    // settled from the command line alone, hence exit code 2.
    QTest::newRow("decimal barcode for jet3")
        << QStringList{"--format", "jet3", "--barcode-type", "decimal", "%in", "%out"} << header << 2
        << u"--barcode-type decimal, --format jet4 ister"_s;
    QTest::newRow("compressed text for jet3")
        << QStringList{"--format", "jet3", "--compress-text", "%in", "%out"} << header << 2
        << u"--compress-text, --format jet4 ister"_s;
    QTest::newRow("RC4 encoding for accdb")
        << QStringList{"--format", "accdb", "--encode", "%in", "%out"} << header << 2
        << u"--encode, --format jet4 ya da jet3 ister"_s;
    QTest::newRow("accdb password longer than Access takes")
        << QStringList{"--format", "accdb", "--password", QString(256, u'x'), "%in", "%out"} << header << 1
        << u"veritabanı yazılamadı: the password is longer than 255 characters"_s;
    // The path is spelled differently but leads to the same file, so comparing the two arguments
    // as text would not be enough to protect the input.
    QTest::newRow("output is the input")
        << QStringList{"%in", "%dir/./in.csv"} << header << 1 << u"girdi dosyasının kendisi"_s;
    // The failure comes at the last step, when the finished temporary file is renamed to its
    // place, so this row also shows that the file is removed afterwards.
    QTest::newRow("output is a folder")
        << QStringList{"%in", "%dir"} << header << 1 << u"veritabanı kaydedilemedi: cannot rename to"_s;
    QTest::newRow("output folder missing")
        << QStringList{"%in", "%dir/yok/out.mdb"} << header << 1 << u"veritabanı kaydedilemedi: cannot create"_s;
}

// Besides code and message, checks what a failed run leaves behind: the input unchanged, nothing
// on standard output and no new file.
void MkdbTool::badInput() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, csv);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // A folder of its own, because the listing at the end would otherwise find the files of other
    // tests.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.csv"));
    const QString output = dir.filePath(QStringLiteral("out.mdb"));
    // Looks for an argument that is exactly %in, so it has to come before the loop that replaces
    // the markers.
    if (options.contains(QStringLiteral("%in")))
        QVERIFY(writeFile(input, csv));
    for (auto& option : options) {
        option.replace(QStringLiteral("%in"), input);
        option.replace(QStringLiteral("%out"), output);
        option.replace(QStringLiteral("%dir"), dir.path());
    }

    const Run made = mkdb(options);
    QCOMPARE(made.exitCode, exitCode);
    // Matters most for the row where the output is the input, as its CSV has to survive the
    // refused run.
    if (QFile::exists(input))
        QCOMPARE(readFile(input), csv);
    const QString err = QString::fromUtf8(made.err);
    QVERIFY2(err.startsWith(QStringLiteral("zolvek-mkdb: ")) && err.contains(message), qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("cokuzunbirsifre")), "the password was printed");
    QCOMPARE(made.out, QByteArray());
    // Nothing but the input is left in the folder: no output, no half-written temporary file.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(left, QFile::exists(input) ? QStringList{QStringLiteral("in.csv")} : QStringList{});
}

// A run that fails on its data must leave an earlier database at the same path as it was, so a
// shop keeps its working file when a new export is bad.
void MkdbTool::failureKeepsExistingOutput() {
    const QString input = dir_.filePath(QStringLiteral("keep.csv"));
    const QString output = dir_.filePath(QStringLiteral("keep.mdb"));
    QVERIFY(writeFile(input, kProductsCsv));
    QCOMPARE(mkdb({input, output}).exitCode, 0);
    const QByteArray before = readFile(output);

    QVERIFY(writeFile(input, "barkod;urun;satis\n1;a;bozuk\n"));
    QCOMPARE(mkdb({input, output}).exitCode, 1);
    // Compares the whole content, which would also reveal a file rewritten with equal rows but
    // other bytes.
    QCOMPARE(readFile(output), before);

    // A good run replaces it.
    QVERIFY(writeFile(input, "barkod;urun;satis\n1;a;2\n"));
    QCOMPARE(mkdb({input, output}).exitCode, 0);
    QCOMPARE(runProgram(mdbTool("mdb-count"), {output, "urunler"}).out.trimmed(), QByteArray("1"));
    // The folder holds files of other tests, so this looks for the temporary name pattern alone
    // and covers their runs too.
    const QStringList partial = QDir(dir_.path()).entryList({QStringLiteral("*.partial*")}, QDir::Files);
    QCOMPARE(partial, QStringList{});
}

void MkdbTool::help() {
    const Run run = mkdb({"--help"});
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromUtf8(run.out);
    QVERIFY(text.startsWith(QStringLiteral("Kullanım: zolvek-mkdb")));
    // "--password " has a blank at its end so that --password-file alone does not satisfy it.
    for (const char* option :
         {"--password ", "--password-file", "--encode", "--price-type", "--name-type", "--barcode-type",
          "--index", "--compress-text", "--generate", "--format", "--codepage", "Barkod;Ürün;Satış",
          "--barcode-column", "--name-column", "--price-column"})
        QVERIFY2(text.contains(QString::fromUtf8(option)), option);
}

// Covers how header names are matched to the three columns and what the tool prints after success.
// The order of the summary lines counts, as the test compares the complete output.
void MkdbTool::header_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("exported"); // mdb-export's output
    QTest::addColumn<QStringList>("summary"); // lines zolvek-mkdb prints on success

    // Shared by five of the rows: however the CSV names or orders its columns, the table must come
    // out the same.
    const QByteArray one = "barkod,urun,satis\n\"8690000000011\",\"Çay\",12.5000\n";
    const QString written = QStringLiteral("zolvek-mkdb: 1 ürün satırı yazıldı (%in).");
    const QString indexed = QStringLiteral("  barkod dizini yazıldı: her okutma birkaç sayfa okur.");
    const QString where = QStringLiteral("  Veritabanı: %out");
    QTest::newRow("as a person writes it") << QStringList{} << QByteArray("Barkod;Ürün;Satış\n8690000000011;Çay;12,50\n")
                                           << one << QStringList{written, indexed, where};
    QTest::newRow("capitals without Turkish letters")
        << QStringList{} << QByteArray("BARKOD;URUN;SATIS\n8690000000011;Çay;12,50\n") << one
        << QStringList{written, indexed, where};
    QTest::newRow("another order") << QStringList{} << QByteArray("satis;Ürün;barkod\n12,50;Çay;8690000000011\n")
                                   << one << QStringList{written, indexed, where};
    // The column ürün matches the wanted name as a whole and is taken, while Ürün Adı before it is
    // left out and listed among the unread ones.
    QTest::newRow("other columns left out")
        << QStringList{} << QByteArray("Stok Kodu;Barkod;Ürün Adı;ürün;KDV;Satış\nS1;8690000000011;Uzun ad;Çay;18;12,50\n")
        << one << QStringList{written, "  Okunmayan sütunlar: Stok Kodu, Ürün Adı, KDV.", indexed, where};
    // Given names replace the default ones, so the column Barkod is left unread although it bears
    // the default name. The name fıyat with a dotless ı still finds Fiyat.
    QTest::newRow("names given")
        << QStringList{"--barcode-column", "Stok Kodu", "--name-column", "Ürün Adı", "--price-column", "fıyat"}
        << QByteArray("Stok Kodu;Ürün Adı;Fiyat;Barkod\n8690000000011;Çay;12,50;x\n") << one
        << QStringList{written, "  Okunmayan sütunlar: Barkod.", indexed, where};
    // Duplicates are allowed without a unique index but are counted for the user: one barcode
    // occurs in more than one record, so the number is 1, not 2.
    QTest::newRow("a barcode twice, no index")
        << QStringList{"--index", "none"} << QByteArray("barkod;urun;satis\n8690000000011;Çay;12,50\n8690000000011;Un;3\n")
        << QByteArray("barkod,urun,satis\n\"8690000000011\",\"Çay\",12.5000\n\"8690000000011\",\"Un\",3.0000\n")
        << QStringList{"zolvek-mkdb: 2 ürün satırı yazıldı (%in).",
                       "  1 barkod birden çok satırda; Fiyat gör ekranı ilk satırı gösterir.",
                       "  barkod dizini yok: her okutma tablonun tamamını okur.", where};
}

void MkdbTool::header() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, csv);
    QFETCH(QByteArray, exported);
    QFETCH(QStringList, summary);

    const QString input = dir_.filePath(QStringLiteral("header.csv"));
    const QString output = dir_.filePath(QStringLiteral("header.mdb"));
    QVERIFY(writeFile(input, csv));
    const Run made = mkdb(options + QStringList{input, output});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    // Checked before the summary so that an unexpected note is shown by its own text.
    QCOMPARE(made.err, QByteArray());
    summary.replaceInStrings(QStringLiteral("%in"), input);
    summary.replaceInStrings(QStringLiteral("%out"), output);
    // The whole of standard output is compared, including the line end after the last line, so an
    // additional line fails too.
    QCOMPARE(QString::fromUtf8(made.out), summary.join(u'\n') + u'\n');
    QCOMPARE(runProgram(mdbTool("mdb-export"), {output, "urunler"}).out, exported);
}

// Creates a QCoreApplication without the GUI parts, so the suite runs on machines without a
// display.
QTEST_GUILESS_MAIN(MkdbTool)
#include "tst_mkdbtool.moc"
