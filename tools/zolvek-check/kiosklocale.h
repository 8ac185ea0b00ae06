#pragma once

// The locale the kiosk starts the window with, found the way the window's starters set it: the
// systemd unit zolvek.service (the system locale, the unit's Environment= lines and drop-ins,
// then its EnvironmentFile=, the package's /etc/default/zolvek) or, when the window is started
// from a desktop autostart file instead, that file's Exec= line and then zolvek-desktop, which
// reads /etc/default/zolvek in place of the session's locale settings.

#include <QLocale>
#include <QString>

namespace zolvek::check {

struct KioskLocale {
    QString name;   // the setting as written, such as tr_TR.UTF-8; "C" when nothing sets one
    QString source; // where it was set, in Turkish, for the report
    QString variable; // LC_ALL, LC_NUMERIC or LANG; empty when nothing sets one
    QString file;     // the file that sets it
    QLocale locale() const;
};

// For the window started as user (its home holds the desktop autostart file, if any). The system
// files and the user's home are looked up under the folder in ZOLVEK_CHECK_ROOT when that is set
// (for tests).
KioskLocale kioskLocale(const QString& user);

// The price format a locale gives twelve thousand and a half.
QString samplePrice(const QLocale& locale);

// Whether the locale shows prices as Turkish settings do (12.000,50).
bool showsTurkishPrices(const QLocale& locale);

// A system file's path, under the folder in ZOLVEK_CHECK_ROOT when that is set (for tests).
QString rooted(const QString& path);

} // namespace zolvek::check
