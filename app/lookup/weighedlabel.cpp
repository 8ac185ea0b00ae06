/*
 * Turns a barcode printed by a shop scale into a product key with a weight or price, guided by
 * masks from the settings file. findWeighedLabel filters the barcode and tries the configured
 * masks in order; readWeighedLabel parses one mask with parseMask and cuts the digits out by
 * position. maskProblem runs the same parser for its message alone, so the check and the look-up
 * agree on which masks are usable. Nothing is kept between calls.
 */
#include "weighedlabel.h"

#include "ayarlarkayit.h"
#include "barcodeforms.h"

#include <algorithm>

namespace zolvek::lookup {

namespace {

constexpr qsizetype shortestMask = 8;  // EAN-8
constexpr qsizetype longestMask = 18;  // the longest GS1 number with this check digit
constexpr qsizetype longestWeight = 9; // grams; products with them stay far inside 64 bits
constexpr qsizetype longestPrice = 12; // kuruş

// Where a letter stands in a mask: one run of positions, or none.
struct Run {
    // -1 until the letter is seen; runOf must not be given such a run.
    qsizetype start = -1;
    qsizetype length = 0;
    bool broken = false; // the letter stands in two places
};

struct MaskLayout {
    QString pattern;  // upper case
    qsizetype prefix; // fixed digits before the first letter
    Run product, weight, price;
};

// Positions must come in rising order. In 28UUAUUAAAAAK the U run starts at 2 with length 2, so
// the U at 5 is not at 2 + 2 = 4 and the run is broken.
void extend(Run& run, qsizetype position) {
    if (run.start < 0)
        run.start = position;
    else if (run.start + run.length != position)
        run.broken = true;
    ++run.length;
}

// The first rule broken decides the message; problem may be null when only the result matters.
// 28UUUUUAAAAAK gives prefix 2, product at 2 with length 5 and weight at 7 with length 5.
std::optional<MaskLayout> parseMask(QStringView written, QStringView keySetting, QString* problem) {
    const auto refuse = [problem](const char16_t* why) -> std::optional<MaskLayout> {
        if (problem)
            *problem = QString::fromUtf16(why);
        return std::nullopt;
    };
    MaskLayout layout;
    layout.pattern = written.toString().toUpper();
    const QString& pattern = layout.pattern;
    if (pattern.size() < shortestMask || pattern.size() > longestMask)
        return refuse(u"maske 8 ile 18 karakter arasında olmalı");
    // The full size stands for "no letter seen yet"; the first letter replaces it with its own
    // position.
    layout.prefix = pattern.size();
    Run check;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i].unicode();
        if (c >= u'0' && c <= u'9')
            continue;
        if (layout.prefix == pattern.size())
            layout.prefix = i;
        switch (c) {
        case u'U':
            extend(layout.product, i);
            break;
        case u'A':
            extend(layout.weight, i);
            break;
        case u'F':
            extend(layout.price, i);
            break;
        case u'K':
            extend(check, i);
            break;
        default:
            return refuse(u"maskede yalnızca rakamlar ve U, A, F, K harfleri olabilir");
        }
    }
    // A second K fails on the length, so check.broken needs no test.
    if (check.length != 1 || check.start != pattern.size() - 1)
        return refuse(u"maskenin son karakteri, yalnızca orada, K (denetim hanesi) olmalı");
    if (layout.product.length == 0)
        return refuse(u"maskede ürün numarası (U) yok");
    if (layout.product.broken || layout.weight.broken || layout.price.broken)
        return refuse(u"U, A ve F harflerinin her biri maskede tek bir blok olmalı");
    // This limit and the one on F let digitsValue do without an overflow check.
    if (layout.weight.length > longestWeight)
        return refuse(u"ağırlık (A) en çok 9 hane olabilir");
    if (layout.price.length > longestPrice)
        return refuse(u"fiyat (F) en çok 12 hane olabilir");
    if (!keySetting.isEmpty() && keySetting.compare(QLatin1String("kod"), Qt::CaseInsensitive) != 0)
        return refuse(u"anahtar yalnızca \"kod\" olabilir (ya da hiç yazılmaz)");
    return layout;
}

// Expects digits only, since no character is checked here; leading zeros vanish, so 00482 gives
// 482.
qint64 digitsValue(QStringView digits) {
    qint64 value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

QStringView runOf(QStringView barcode, const Run& run) {
    return barcode.sliced(run.start, run.length);
}

} // namespace

QString maskProblem(QStringView pattern, QStringView keySetting) {
    QString problem;
    parseMask(pattern, keySetting, &problem);
    return problem;
}

std::optional<WeighedLabel> readWeighedLabel(QStringView barcode, int mask, QStringView pattern,
                                             QStringView keySetting) {
    const std::optional<MaskLayout> layout = parseMask(pattern, keySetting, nullptr);
    // The lengths must agree before the loop and runOf use mask positions as indexes into the
    // barcode.
    if (!layout || barcode.size() != layout->pattern.size() || !hasRightCheckDigit(barcode))
        return std::nullopt;
    for (qsizetype i = 0; i < barcode.size(); ++i) {
        const QChar fixed = layout->pattern[i];
        // Digits between or after the letter blocks must match as well, although only those before
        // the first letter can enter the key.
        if (fixed.isDigit() && fixed != barcode[i])
            return std::nullopt;
    }
    WeighedLabel label;
    label.mask = mask;
    label.pattern = layout->pattern;
    // parseMask has let through only an empty setting or "kod", so not empty means "kod".
    label.keyIsCodeOnly = !keySetting.isEmpty();
    const QStringView product = runOf(barcode, layout->product);
    // Through 28UUUUUAAAAAK, 2800123004828 gives the key 2800123, or 00123 with "kod". The key
    // stays text because its leading zeros count.
    label.key = label.keyIsCodeOnly ? product.toString() : barcode.first(layout->prefix).toString() + product.toString();
    // Without an A block grams stays unset, which callers can tell from a printed weight of zero.
    if (layout->weight.length > 0)
        label.grams = digitsValue(runOf(barcode, layout->weight));
    if (layout->price.length > 0)
        label.kurus = digitsValue(runOf(barcode, layout->price));
    return label;
}

// Gaps in the numbering are allowed: with only maske1 and maske3 set, the list holds numbers 1 and
// 3. The rising order decides which mask is tried first.
QList<MaskSetting> readMaskSettings(const QString& settingsFile) {
    constexpr int masks = 9;
    const QString section = QStringLiteral("terazi");
    QList<MaskSetting> settings;
    for (int n = 1; n <= masks; ++n) {
        const QString pattern = ayarlarkayit::ReadSetting(section, QStringLiteral("maske%1").arg(n), settingsFile);
        if (!pattern.isEmpty())
            settings.append(
                {n, pattern, ayarlarkayit::ReadSetting(section, QStringLiteral("anahtar%1").arg(n), settingsFile)});
    }
    return settings;
}

std::optional<WeighedLabel> findWeighedLabel(QStringView barcode, const QString& settingsFile) {
    // Comparing with '0' to '9' keeps out digits of other scripts, which digitsValue would turn
    // into wrong numbers.
    if (barcode.size() < shortestMask || barcode.size() > longestMask ||
        !std::all_of(barcode.begin(), barcode.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    for (const MaskSetting& mask : readMaskSettings(settingsFile)) {
        // A mask that cannot be used is passed over like one that does not match, and the next is
        // tried.
        if (auto label = readWeighedLabel(barcode, mask.number, mask.pattern, mask.keySetting))
            return label;
    }
    return std::nullopt;
}

QString weightText(qint64 grams, const QLocale& locale) {
    const QString whole = locale.toString(grams / 1000);
    // The remainder is padded to three digits: 1050 grams gives 1 and 050, where an unpadded 50
    // would read as half a kilogram.
    return whole + locale.decimalPoint() + QStringLiteral("%1").arg(grams % 1000, 3, 10, QLatin1Char('0')) +
           QStringLiteral(" kg");
}

} // namespace zolvek::lookup
