/*
 * Checks that the opened database can serve price look-ups: the urunler table, its three columns,
 * their types, the index on barkod and the rows themselves. checkProductTable goes from the cheap
 * questions to the full read and stops at the first stage that reports a failure, since later
 * stages rely on the earlier ones. One scan feeds the row count, the plausibility tally, the
 * search for damaged barcodes and the count of duplicates, and its duration helps judge how costly
 * a look-up without an index is. What comes back is a barcode from the table, for the caller to
 * use as a sample.
 */
#include "tablecheck.h"

#include "databasefailure.h"
#include "columnnames.h"
#include "exponentbarcode.h"
#include "productplausibility.h"
#include "producttableguess.h"
#include "jet/file/case_fold.h"
#include "jet/read/name_match.h"
#include "jet/file/utf8.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>
#include <string>
#include <unordered_map>

namespace zolvek::check {

namespace {

// Counted in rows: a table of 250,000 rows writes two progress lines, at 100,000 and at 200,000.
constexpr std::uint64_t progressEvery = 100000;
// Caps the examples in the warning, not the count of repeated barcodes given beside them.
constexpr int shownDuplicates = 5;
// A look-up that reads the whole table costs the shop time above either: a 100 Mbit/s share
// reads 4 MiB in about a third of a second, and a third of a second is a wait at the shelf.
constexpr std::uint64_t slowScanBytes = 4ULL * 1024 * 1024;
constexpr qint64 slowScanMs = 300;

QString typeName(jet::ColumnType type) {
    switch (type) {
    case jet::ColumnType::Boolean:
        return QStringLiteral("Evet/Hayır");
    case jet::ColumnType::Byte:
        return QStringLiteral("Sayı (Bayt)");
    case jet::ColumnType::Integer:
        return QStringLiteral("Sayı (Tamsayı)");
    case jet::ColumnType::Long:
        return QStringLiteral("Sayı (Uzun Tamsayı)");
    case jet::ColumnType::Currency:
        return QStringLiteral("Para Birimi");
    case jet::ColumnType::Single:
        return QStringLiteral("Sayı (Tek)");
    case jet::ColumnType::Double:
        return QStringLiteral("Sayı (Çift)");
    case jet::ColumnType::DateTime:
        return QStringLiteral("Tarih/Saat");
    case jet::ColumnType::Binary:
        return QStringLiteral("İkili");
    case jet::ColumnType::Text:
        return QStringLiteral("Metin");
    case jet::ColumnType::Ole:
        return QStringLiteral("OLE Nesnesi");
    case jet::ColumnType::Memo:
        return QStringLiteral("Not (Memo)");
    case jet::ColumnType::Guid:
        return QStringLiteral("GUID");
    case jet::ColumnType::Numeric:
        return QStringLiteral("Sayı (Ondalık)");
    case jet::ColumnType::Complex:
        return QStringLiteral("Ek/Çok Değerli (karmaşık)");
    case jet::ColumnType::BigInt:
        return QStringLiteral("Büyük Sayı");
    case jet::ColumnType::DateTimeExtended:
        return QStringLiteral("Genişletilmiş Tarih/Saat");
    }
    // A value outside the enum is printed as its number, so that the report still says what was
    // found.
    return QStringLiteral("bilinmeyen tür %1").arg(static_cast<int>(type));
}

bool isText(jet::ColumnType type) {
    return type == jet::ColumnType::Text || type == jet::ColumnType::Memo;
}

// Yes/No and date columns don't count as numbers here: as barkod they end the check, as satis they
// bring the warning that prices show as 0,00.
bool isNumber(jet::ColumnType type) {
    switch (type) {
    case jet::ColumnType::Byte:
    case jet::ColumnType::Integer:
    case jet::ColumnType::Long:
    case jet::ColumnType::BigInt:
    case jet::ColumnType::Currency:
    case jet::ColumnType::Single:
    case jet::ColumnType::Double:
    case jet::ColumnType::Numeric:
        return true;
    default:
        return false;
    }
}

QStringList names(const std::vector<std::u16string>& list) {
    QStringList out;
    for (const auto& name : list)
        out << QString::fromStdU16String(name);
    return out;
}

QStringList columnNames(const jet::TableInfo& table) {
    QStringList out;
    for (const auto& column : table.columns)
        out << QString::fromStdU16String(column.name);
    return out;
}

// An unsuitable price type gives a warning and not a failure, because products are still found by
// barcode; checkProductTable goes on after it in each case.
void reportSatisType(Report& report, jet::ColumnType type) {
    const QString text = QStringLiteral("satis sütununun türü: ") + typeName(type);
    if (isNumber(type))
        report.ok(text);
    else if (isText(type))
        report.warning(text + QStringLiteral("; fiyatlar yerel ayarın sayı biçimiyle okunur (Türkçe: 12,50), "
                                             "okunamayan fiyat 0,00 görünür."),
                       QStringLiteral("satış programında satis sütununu Para Birimi yapın ya da fiyatları "
                                      "yerel biçimde yazın."));
    else
        report.warning(text + QStringLiteral("; bu türden fiyat okunamaz, her üründe 0,00 görünür."),
                       QStringLiteral("satis sütununu Para Birimi ya da Sayı yapın."));
}

// The phrases are set into longer sentences by reportIndexUse, hence the lower case and the
// missing full stop. None shares the fallback text with values outside the enum.
QString whyNoIndex(jet::LookupPlan::WhyNot why) {
    switch (why) {
    case jet::LookupPlan::WhyNot::Version:
        return QStringLiteral("bu veritabanı sürümünün dizinleri okunmuyor");
    case jet::LookupPlan::WhyNot::SortOrder:
        return QStringLiteral("barkod sütununun sıralama düzeni bilinmiyor");
    case jet::LookupPlan::WhyNot::ColumnType:
        return QStringLiteral("barkod sütununun bu türü için dizin anahtarları bilinmiyor");
    case jet::LookupPlan::WhyNot::NoIndex:
        return QStringLiteral("barkod sütunuyla başlayan artan sıralı bir dizin yok");
    case jet::LookupPlan::WhyNot::Damaged:
        return QStringLiteral("dizinin sayfaları bozuk");
    case jet::LookupPlan::WhyNot::Mismatch:
        return QStringLiteral("dizin kayıtları tablodaki satırlarla uyuşmuyor");
    case jet::LookupPlan::WhyNot::None:
        break;
    }
    return QStringLiteral("bilinmeyen bir neden");
}

// Whether each scan is fast: found through an index, or read from a table small enough that
// reading all of it takes no noticeable time (scanMs: what reading it all took just now).
void reportIndexUse(Report& report, const jet::LookupPlan& plan, qint64 scanMs) {
    // Turkish digit grouping makes 5242880 read "5.242.880".
    const QString bytes = QLocale(QLocale::Turkish).toString(qulonglong(plan.scanBytes));
    // Either limit is enough: 5 MiB read in 40 ms here still counts as slow, since the shop's PC
    // may read it over a share, and so does 1 MiB that took 900 ms.
    const bool slowScan = plan.scanBytes > slowScanBytes || scanMs > slowScanMs;
    const QString cost = QStringLiteral("%1 bayt, bu bilgisayarda %2 ms").arg(bytes).arg(scanMs);
    // An index alone isn't enough for the good report. missTrusted must hold too, so that a
    // barcode absent from the index can be taken as absent from the table.
    if (!plan.index.empty() && plan.missTrusted) {
        report.ok(QStringLiteral("Her okutma hızlı: barkod dizinden bulunur."));
        report.detail(QStringLiteral("Barkodlar %1 dizini üzerinden aranır; her arama birkaç sayfa okur.")
                          .arg(QString::fromStdU16String(plan.index)));
        return;
    }
    // Here the index serves the hits, but each unknown barcode costs a full read. Whether that is
    // a warning or fine depends on slowScan alone.
    if (!plan.index.empty()) {
        const QString text = QStringLiteral("Kayıtlı barkodlar dizinden hızlı bulunur; kayıtlı olmayan bir "
                                            "barkod için ise tablonun tamamı okunur (%1).")
                                 .arg(cost);
        if (slowScan)
            report.warning(text + QStringLiteral(" Dizin tablodaki satırlarla uyuşmuyor."),
                           QStringLiteral("satış programında veritabanını sıkıştırıp onarın."));
        else
            report.ok(text);
        report.detail(QStringLiteral("Barkodlar %1 dizini üzerinden aranır; dizinin kayıt sayısı tablonun "
                                     "satır sayısından farklı.")
                          .arg(QString::fromStdU16String(plan.index)));
        return;
    }
    // Tested before the size of the table, so a damaged index is reported even where a full read
    // would be quick.
    if (plan.why == jet::LookupPlan::WhyNot::Damaged) {
        // Damage is worth repairing whatever the table's size: the rest of the file may be next.
        report.warning(QStringLiteral("Barkod dizini kullanılamıyor: %1 (%2. sayfa); her okutma tablonun "
                                      "tamamını okur (%3).")
                           .arg(whyNoIndex(plan.why))
                           .arg(plan.damagedPage)
                           .arg(cost),
                       QStringLiteral("satış programında veritabanını onarın (Access'te: Sıkıştır ve Onar)."));
        return;
    }
    if (slowScan)
        report.warning(
            QStringLiteral("Her okutma tablonun tamamını okur (%1); büyük tabloda ya da paylaşımda her "
                           "okutma beklenir. Neden: %2.")
                .arg(cost, whyNoIndex(plan.why)),
            QStringLiteral("satış programında barkod sütununa dizin (ya da birincil anahtar) ekleyin."));
    else
        report.ok(QStringLiteral("Her okutma hızlı: tablo küçük (%1).").arg(cost));
    // Follows both outcomes above, so the reason for not using an index is on record for a small
    // table too.
    report.detail(QStringLiteral("Barkod aramasında dizin kullanılmıyor: %1.").arg(whyNoIndex(plan.why)));
}

// Rows that read but cannot be a shop's products: one changed byte in the table's definition
// reads every row wrongly (every name null, every price 0,00), and the window would show that
// for every product. true: reported as a failure.
bool reportImplausible(Report& report, const QString& location, Implausible why, std::uint64_t rows) {
    // Completes the sentence below. A new Implausible value needs its own case, or the failure
    // would be reported with a gap where the reason belongs.
    QString what;
    switch (why) {
    case Implausible::No:
        return false;
    case Implausible::Barcodes:
        what = QStringLiteral("satırların çoğunda barkod boş");
        break;
    case Implausible::Names:
        what = QStringLiteral("satırların çoğunda ürün adı yok");
        break;
    case Implausible::Prices:
        what = QStringLiteral("hiçbir satırda gösterilebilecek bir fiyat yok (hepsi 0,00 ya da akla "
                              "yatmayacak kadar büyük)");
        break;
    }
    // Filed under Stage::Database and not Stage::TableOrColumn: the table and its columns were
    // found, so the contents of the file are what is in doubt.
    report.failure(
        Stage::Database,
        QStringLiteral("Veritabanı bozuk: %1 urunler tablosunda %2 satır okunuyor, ama %3; tablonun "
                       "tanımı bozulmuş olabilir.")
            .arg(location)
            .arg(rows)
            .arg(what),
        QStringLiteral("veritabanını Access'te onarın (Sıkıştır ve Onar) ya da dosyayı satış "
                       "bilgisayarından yeniden kopyalayın."));
    return true;
}

// The tables the file has, and the one that looks like the product table.
void reportNoProductTable(Report& report, jet::Database& database, const std::vector<std::u16string>& tables) {
    const QString list = tables.empty() ? QStringLiteral("hiç tablo yok") : names(tables).join(QStringLiteral(", "));
    const QString fix = QStringLiteral(
        "satış programının zolvek için yazdığı, urunler tablosu (barkod, urun, satis) olan veritabanını ip= "
        "satırına yazın ya da ürün listesinden zolvek-mkdb ile bir veritabanı yapın.");
    // The guess only makes the message more helpful. A match is still a failure, because the
    // window looks for urunler by name.
    const std::optional<ProductTableGuess> guess = guessProductTable(database, tables);
    if (guess)
        report.failure(Stage::TableOrColumn,
                       QStringLiteral("Veritabanında urunler tablosu yok. Tablolar: %1. Ürün tablosuna "
                                      "benzeyen: %2 (barkodlar %3 sütununda); pencere ise urunler "
                                      "tablosunu arar.")
                           .arg(list, guess->table, guess->barcodeColumn),
                       fix);
    else
        report.failure(Stage::TableOrColumn,
                       QStringLiteral("Veritabanında urunler tablosu yok. Tablolar: %1. Hiçbirinde "
                                      "barkodlara benzeyen bir metin sütunu yok: bu dosya ürünlerin "
                                      "veritabanı olmayabilir.")
                           .arg(list),
                       fix);
}

} // namespace

// nullopt means that a failure was reported. A table without barcodes is not one: it gives an
// optional that holds an empty string, so the caller has to tell the two apart.
std::optional<QString> checkProductTable(Report& report, jet::Database& database, const QString& location,
                                         QTextStream& progress) {
    report.heading(QStringLiteral("Tablo: urunler"));
    jet::Result<jet::TableInfo> found = database.table(u"urunler");
    if (const jet::Error* error = jet::failure(found)) {
        // Only a missing table leads to the list of tables and the guess; other errors mean that
        // the database itself couldn't be read and are reported as such.
        if (error->kind != jet::ErrorKind::NoSuchTable) {
            reportDatabaseFailure(report, location, *error);
            return std::nullopt;
        }
        const jet::Result<std::vector<std::u16string>> tables = database.tableNames();
        const auto* list = std::get_if<std::vector<std::u16string>>(&tables);
        reportNoProductTable(report, database, list ? *list : std::vector<std::u16string>{});
        return std::nullopt;
    }
    // Refers into found, which therefore has to stay alive and unchanged until the end of the
    // function.
    const jet::TableInfo& table = std::get<jet::TableInfo>(found);

    // Failures are collected over the three columns before the check stops. A table with barkod,
    // ad and fiyat thus gets both urun and satis reported in one run.
    bool columnsThere = true;
    for (const char16_t* wanted : {u"barkod", u"urun", u"satis"}) {
        if (!jet::findColumn(table, wanted)) {
            const QString name = QString::fromUtf16(wanted);
            // A similar name is offered as a hint and doesn't replace the column: the message says
            // that only the exact name is read.
            const std::optional<QString> like = lookAlikeColumn(name, columnNames(table));
            QString text = QStringLiteral("urunler tablosunda %1 sütunu yok; sütunlar: %2.")
                               .arg(name, columnNames(table).join(QStringLiteral(", ")));
            if (like)
                text += QStringLiteral(" %1 sütunu %2 sütununa benziyor, ama Fiyat gör ekranı yalnızca %2 adlı "
                                       "sütunu okur.")
                            .arg(*like, name);
            report.failure(
                Stage::TableOrColumn, text,
                QStringLiteral("satış programından urunler tablosunu barkod, urun, satis sütunlarıyla dışa "
                               "aktarın ya da ürün listesini CSV olarak kaydedip zolvek-mkdb ile bir veritabanı "
                               "yapın (README: \"Satış programı yoksa\"); ip= satırı ürünlerin tutulduğu "
                               "veritabanını göstermiyor da olabilir."));
            columnsThere = false;
        }
    }
    // The code below needs this exit: it uses the results of findColumn without a null test, and
    // position searches without an end.
    if (!columnsThere)
        return std::nullopt;
    const jet::ColumnInfo* barkod = jet::findColumn(table, u"barkod");
    // Number and text columns both go on to the scan, where a number is turned into its digits;
    // other types can't be searched for a barcode and end the check.
    if (isNumber(barkod->type)) {
        report.detail(QStringLiteral("barkod sütunu sayı, türü %1: barkodlar sayı olarak karşılaştırılır, baştaki "
                                     "sıfırlar sayılmaz.")
                          .arg(typeName(barkod->type)));
    } else if (!isText(barkod->type)) {
        report.failure(Stage::TableOrColumn,
                       QStringLiteral("barkod sütunu metin değil, türü %1; barkodlar onda aranamaz.")
                           .arg(typeName(barkod->type)),
                       QStringLiteral("satış programında barkod sütununu Metin yapın."));
        return std::nullopt;
    }
    reportSatisType(report, jet::findColumn(table, u"satis")->type);
    // Asked for here but reported only after the scan, as the judgement needs the time of a full
    // read. Should planning fail, the remarks on the index are left out and the check continues.
    const jet::Result<jet::LookupPlan> planned = database.lookupPlan(u"urunler", u"barkod");

    // Barcodes compare without regard to letter case, as the look-up compares them.
    const auto position = [&](const char16_t* name) {
        // The loop has no bound and relies on the test above having found all three columns. The
        // position is worked out once here, as the scan then uses it for each row.
        std::size_t at = 0;
        while (!jet::sameName(table.columns[at].name, name))
            ++at;
        return at;
    };
    const std::size_t barkodIndex = position(u"barkod"), urunIndex = position(u"urun"),
                      satisIndex = position(u"satis");
    ProductTally tally;
    // Maps each barcode in its folded form to its number of rows, so "abc1" and "ABC1" share one
    // entry with the count 2. It grows with the number of different barcodes.
    std::unordered_map<std::string, std::uint32_t> seen;
    std::uint64_t rows = 0;
    std::uint64_t exponentForm = 0;
    QString exponentExample;
    QString sample;
    // Times the whole scan, the work done on each row included; reportIndexUse gets the result as
    // scanMs.
    QElapsedTimer clock;
    clock.start();
    const jet::Error error = database.scan(table, [&](const jet::Row& row) {
        // Counted before the barcode is looked at, so rows without one are part of the total as
        // well.
        if (++rows % progressEvery == 0) {
            progress << QStringLiteral("urunler okunuyor: %1 satır\n").arg(rows);
            progress.flush();
        }
        // Has to come before the early return below: the tally judges how many barcodes are empty,
        // so it must see those rows too.
        tally.add(row[barkodIndex], row[urunIndex], row[satisIndex]);
        const jet::Value& value = row[barkodIndex];
        // A number barkod is looked up by its digits, as a scanner would type them.
        std::u16string barcode;
        // Text is taken as it stands. An exact number such as "8690.0000" keeps what precedes the
        // point, and a Double is printed without decimals, since 8690504000017 would otherwise
        // turn into an exponent form. A value of another kind, such as null, gives no barcode and
        // its row is passed over.
        if (value.kind == jet::Value::Kind::Text) {
            barcode = value.text;
            // The counter goes up only for a barcode in exponent form, and its old value 0 marks
            // the first, which becomes the example.
            if (looksLikeExponentBarcode(QStringView(barcode)) && exponentForm++ == 0)
                exponentExample = QString::fromStdU16String(barcode);
        }
        else if (value.kind == jet::Value::Kind::Exact)
            barcode = QString::fromStdString(value.exact).section(QLatin1Char('.'), 0, 0).toStdU16String();
        else if (value.kind == jet::Value::Kind::Double)
            barcode = QString::number(value.number, 'f', 0).toStdU16String();
        else
            return true;
        // An empty text leaves sample empty, so the next row gets its turn. The sample keeps the
        // letter case of the table, unlike the keys of seen.
        if (sample.isEmpty())
            sample = QString::fromStdU16String(barcode);
        ++seen[jet::toUtf8(jet::foldCase(barcode))];
        return true;
    });
    // Counts from a scan that broke off would describe only part of the table, so none are
    // reported.
    if (error) {
        reportDatabaseFailure(report, location, error);
        return std::nullopt;
    }
    // Comes before the product count and the index report, so that rows read wrongly aren't first
    // announced as so many products.
    if (reportImplausible(report, location, implausibleProducts(tally), rows))
        return std::nullopt;
    if (const auto* plan = std::get_if<jet::LookupPlan>(&planned))
        reportIndexUse(report, *plan, clock.elapsed());
    if (rows == 0)
        report.warning(QStringLiteral("urunler tablosu boş: her barkod \"Ürün Kayıtlı Değil\" gösterir."));
    else
        report.ok(QStringLiteral("%1 ürün.").arg(rows));

    // One such barcode is enough to fail the table. 8.69E+12 stands for 8690000000000: what
    // followed the first three digits is gone, and different products can end up with the same
    // text. That is also why this comes before the duplicates, which would be a mere result of it.
    if (exponentForm > 0) {
        report.failure(Stage::TableOrColumn,
                       QStringLiteral("%1 barkod Excel'in bilimsel sayı biçiminde (örnek: %2): barkodların son "
                                      "haneleri kaybolmuş, bu ürünler okutulunca \"Ürün Kayıtlı Değil\" "
                                      "görünür.")
                           .arg(exponentForm)
                           .arg(exponentExample),
                       QStringLiteral("Excel'de barkod sütununu seçip Hücreleri Biçimlendir'den Metin (ya da 0 "
                                      "ondalıklı Sayı) yapın, dosyayı yeniden CSV olarak kaydedin ve "
                                      "veritabanını zolvek-mkdb ile yeniden yapın."));
        return std::nullopt;
    }

    // Counts barcodes, not rows: A on three rows and B on two make 2, with "A (3 satır)" and "B (2
    // satır)" as examples.
    std::uint64_t repeated = 0;
    QStringList examples;
    // The map has no fixed order, so with more than five repeated barcodes it is open which five
    // are named.
    for (const auto& [barcode, count] : seen) {
        if (count < 2)
            continue;
        ++repeated;
        if (examples.size() < shownDuplicates)
            examples << QStringLiteral("%1 (%2 satır)").arg(QString::fromStdString(barcode)).arg(count);
    }
    if (repeated > 0) {
        // Sorts just the examples picked above, for a tidy list; they need not be the lowest of
        // all repeated barcodes.
        examples.sort();
        report.warning(
            QStringLiteral("%1 barkod birden çok satırda geçiyor; pencere ilk satırı gösterir. Örnek: %2")
                .arg(repeated)
                .arg(examples.join(QStringLiteral(", "))),
            QStringLiteral("satış programında yinelenen barkodları düzeltin."));
    } else if (rows > 0) {
        // Left out for an empty table, which has had its own warning.
        report.ok(QStringLiteral("Her barkod bir kez geçiyor."));
    }
    return sample;
}

} // namespace zolvek::check
