#include "localecheck.h"

#include "priceformat.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace zolvek::check {

namespace {

const QString kioskSettings = QStringLiteral("/etc/default/zolvek");

// Twelve thousand and a half, as the price label would show it.
QString samplePrice(const QLocale& locale) {
    platform::FieldValue value;
    value.kind = platform::FieldValue::Kind::Exact;
    value.exact = QStringLiteral("12000.5");
    return lookup::formatPrice(value, locale).value_or(QString::fromUtf16(lookup::zeroPrice));
}

// The LANG line of the kiosk's settings, or empty.
QString kioskLang() {
    QFile file(kioskSettings);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression lang(QStringLiteral("^\\s*LANG\\s*=\\s*[\"']?([^\"'\\s]*)"));
    while (!file.atEnd()) {
        const QRegularExpressionMatch match = lang.match(QString::fromUtf8(file.readLine()));
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

void reportLocale(Report& report, const QString& where, const QLocale& locale, const QString& fix) {
    const QString text = QStringLiteral("%1 yerel ayar %2: 12000,5 fiyatı \"%3\" görünür.")
                             .arg(where, locale.name(), samplePrice(locale));
    if (locale.language() == QLocale::Turkish)
        report.ok(text);
    else
        report.warning(text + QStringLiteral(" Türkçe ayarla \"12.000,50\" görünürdü."), fix);
}

} // namespace

void checkPriceFormat(Report& report) {
    report.heading(QStringLiteral("Fiyat biçimi"));
    reportLocale(report, QStringLiteral("Bu oturumda"), QLocale::system(),
                 QStringLiteral("pencereyi LANG=tr_TR.UTF-8 ile başlatın."));
    const QString lang = kioskLang();
    if (!lang.isEmpty())
        reportLocale(report, QStringLiteral("Kioskta (%1)").arg(kioskSettings), QLocale(lang),
                     QStringLiteral("%1 dosyasına LANG=tr_TR.UTF-8 yazın.").arg(kioskSettings));
}

} // namespace zolvek::check
