#include "tablecheck.h"

#include "databasefailure.h"
#include "jet/file/case_fold.h"
#include "jet/read/name_match.h"
#include "jet/file/utf8.h"

#include <QLocale>
#include <QStringList>
#include <string>
#include <unordered_map>

namespace zolvek::check {

namespace {

constexpr std::uint64_t progressEvery = 100000;
constexpr int shownDuplicates = 5;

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
    }
    return QStringLiteral("bilinmeyen tür %1").arg(static_cast<int>(type));
}

bool isText(jet::ColumnType type) {
    return type == jet::ColumnType::Text || type == jet::ColumnType::Memo;
}

bool isNumber(jet::ColumnType type) {
    switch (type) {
    case jet::ColumnType::Byte:
    case jet::ColumnType::Integer:
    case jet::ColumnType::Long:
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

// Whether the look-up will find barcodes through an index, or read the whole table each time.
void reportIndexUse(Report& report, jet::Database& database) {
    const jet::Result<jet::LookupPlan> planned = database.lookupPlan(u"urunler", u"barkod");
    const auto* plan = std::get_if<jet::LookupPlan>(&planned);
    if (!plan)
        return; // the scan below reports what is wrong with the table
    const QString bytes = QLocale(QLocale::Turkish).toString(qulonglong(plan->scanBytes));
    if (!plan->index.empty() && plan->missTrusted) {
        report.ok(QStringLiteral("Barkodlar %1 dizini üzerinden aranır; her arama birkaç sayfa okur.")
                      .arg(QString::fromStdU16String(plan->index)));
    } else if (!plan->index.empty()) {
        report.ok(
            QStringLiteral("Barkodlar %1 dizini üzerinden aranır; kayıtlı olmayan bir barkod ise tablonun "
                           "tamamı okunarak doğrulanır (%2 bayt), çünkü dizinin kayıt sayısı tablonun "
                           "satır sayısından farklı.")
                .arg(QString::fromStdU16String(plan->index), bytes));
    } else {
        report.warning(
            QStringLiteral("Barkod aramasında dizin kullanılmıyor: %1. Her arama tablonun tamamını "
                           "okur (%2 bayt).")
                .arg(plan->why == jet::LookupPlan::WhyNot::Damaged
                         ? whyNoIndex(plan->why) + QStringLiteral(" (%1. sayfa)").arg(plan->damagedPage)
                         : whyNoIndex(plan->why),
                     bytes),
            QStringLiteral("satış programında barkod sütununa dizin (ya da birincil anahtar) ekleyin."));
    }
}

} // namespace

std::optional<QString> checkProductTable(Report& report, jet::Database& database, const QString& location,
                                         QTextStream& progress) {
    report.heading(QStringLiteral("Tablo: urunler"));
    jet::Result<jet::TableInfo> found = database.table(u"urunler");
    if (const jet::Error* error = jet::failure(found)) {
        if (error->kind != jet::ErrorKind::NoSuchTable) {
            reportDatabaseFailure(report, location, *error);
            return std::nullopt;
        }
        const jet::Result<std::vector<std::u16string>> tables = database.tableNames();
        const auto* list = std::get_if<std::vector<std::u16string>>(&tables);
        report.failure(Stage::TableOrColumn,
                       QStringLiteral("Veritabanında urunler tablosu yok (tablolar: %1).")
                           .arg(list && !list->empty() ? names(*list).join(QStringLiteral(", "))
                                                       : QStringLiteral("hiç yok")),
                       QStringLiteral("ip= satırı ürünlerin tutulduğu veritabanını göstermiyor olabilir."));
        return std::nullopt;
    }
    const jet::TableInfo& table = std::get<jet::TableInfo>(found);

    bool columnsThere = true;
    for (const char16_t* wanted : {u"barkod", u"urun", u"satis"}) {
        if (!jet::findColumn(table, wanted)) {
            report.failure(
                Stage::TableOrColumn,
                QStringLiteral("urunler tablosunda %1 sütunu yok (sütunlar: %2).")
                    .arg(QString::fromUtf16(wanted), columnNames(table).join(QStringLiteral(", "))),
                QStringLiteral("ip= satırı ürünlerin tutulduğu veritabanını göstermiyor olabilir."));
            columnsThere = false;
        }
    }
    if (!columnsThere)
        return std::nullopt;
    const jet::ColumnInfo* barkod = jet::findColumn(table, u"barkod");
    if (isNumber(barkod->type)) {
        report.warning(
            QStringLiteral("barkod sütunu sayı (%1): barkodlar sayı olarak karşılaştırılır (baştaki "
                           "sıfırlar sayılmaz); rakam dışında karakter içeren bir barkodda ad boş, "
                           "fiyat 0,00 görünür.")
                .arg(typeName(barkod->type)),
            QStringLiteral("satış programında barkod sütununu Metin yapın."));
    } else if (!isText(barkod->type)) {
        report.failure(Stage::TableOrColumn,
                       QStringLiteral("barkod sütunu metin değil (%1); barkodlar onda aranamaz.")
                           .arg(typeName(barkod->type)),
                       QStringLiteral("satış programında barkod sütununu Metin yapın."));
        return std::nullopt;
    }
    reportSatisType(report, jet::findColumn(table, u"satis")->type);
    reportIndexUse(report, database);

    // Barcodes compare without regard to letter case, as the look-up compares them.
    std::size_t barkodIndex = 0;
    while (!jet::sameName(table.columns[barkodIndex].name, u"barkod"))
        ++barkodIndex;
    std::unordered_map<std::string, std::uint32_t> seen;
    std::uint64_t rows = 0;
    QString sample;
    const jet::Error error = database.scan(table, [&](const jet::Row& row) {
        if (++rows % progressEvery == 0) {
            progress << QStringLiteral("urunler okunuyor: %1 satır\n").arg(rows);
            progress.flush();
        }
        const jet::Value& value = row[barkodIndex];
        // A number barkod is looked up by its digits, as a scanner would type them.
        std::u16string barcode;
        if (value.kind == jet::Value::Kind::Text)
            barcode = value.text;
        else if (value.kind == jet::Value::Kind::Exact)
            barcode = QString::fromStdString(value.exact).section(QLatin1Char('.'), 0, 0).toStdU16String();
        else if (value.kind == jet::Value::Kind::Double)
            barcode = QString::number(value.number, 'f', 0).toStdU16String();
        else
            return true;
        if (sample.isEmpty())
            sample = QString::fromStdU16String(barcode);
        ++seen[jet::toUtf8(jet::foldCase(barcode))];
        return true;
    });
    if (error) {
        reportDatabaseFailure(report, location, error);
        return std::nullopt;
    }
    if (rows == 0)
        report.warning(QStringLiteral("urunler tablosu boş: her barkod \"Ürün Kayıtlı Değil\" gösterir."));
    else
        report.ok(QStringLiteral("%1 ürün.").arg(rows));

    std::uint64_t repeated = 0;
    QStringList examples;
    for (const auto& [barcode, count] : seen) {
        if (count < 2)
            continue;
        ++repeated;
        if (examples.size() < shownDuplicates)
            examples << QStringLiteral("%1 (%2 satır)").arg(QString::fromStdString(barcode)).arg(count);
    }
    if (repeated > 0) {
        examples.sort();
        report.warning(
            QStringLiteral("%1 barkod birden çok satırda geçiyor; pencere ilk satırı gösterir. Örnek: %2")
                .arg(repeated)
                .arg(examples.join(QStringLiteral(", "))),
            QStringLiteral("satış programında yinelenen barkodları düzeltin."));
    } else if (rows > 0) {
        report.ok(QStringLiteral("Her barkod bir kez geçiyor."));
    }
    return sample;
}

} // namespace zolvek::check
