#pragma once

// Labels printed by shop scales for weighed goods: a barcode that is not in the product table but
// carries a product number and the weight or the price, laid out by a mask such as
// 28UUUUUAAAAAK (digits stand for themselves, U the product number, A the weight in grams,
// F the price in kuruş, K the check digit).

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace zolvek::lookup {

struct WeighedLabel {
    int mask = 0;       // N of maskeN
    QString pattern;    // the mask as written in the settings file, in upper case
    bool keyIsCodeOnly = false; // anahtarN=kod: the product's barcode is the U digits alone
    QString key;        // the barcode the product is looked up by
    std::optional<qint64> grams;
    std::optional<qint64> kurus;
};

// Why a mask (and its anahtar value) cannot be used, in Turkish for zolvek-check; empty when
// it can.
QString maskProblem(QStringView pattern, QStringView keySetting);

// The label read through the mask: the barcode has the mask's length, its fixed digits and a
// right check digit. nullopt when it does not match or the mask cannot be used.
std::optional<WeighedLabel> readWeighedLabel(QStringView barcode, int mask, QStringView pattern,
                                             QStringView keySetting);

// maskeN and anahtarN of section terazi in the settings file, for the N whose mask is set.
struct MaskSetting {
    int number = 0;
    QString pattern;
    QString keySetting;
};
QList<MaskSetting> readMaskSettings(const QString& settingsFile);

// The label read through the first of the settings file's masks that it matches. Reads the
// settings file only for a barcode of digits.
std::optional<WeighedLabel> findWeighedLabel(QStringView barcode, const QString& settingsFile);

// The weight as the name shows it: "0,482 kg" (three decimals, the locale's marks).
QString weightText(qint64 grams, const QLocale& locale);

} // namespace zolvek::lookup
