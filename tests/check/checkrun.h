#pragma once

// Runs the real zolvek-check of this build and keeps what it said.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CheckRun {
    int status = -1;
    QString out;
    QString err;
};

// Under LANG (and no LC_* settings), checking permissions for the user running the test unless
// the arguments name one with --user. The kiosk's system files (its unit, /etc/default/zolvek, the
// autostart file in the user's home) are looked up under systemRoot; by default under a folder
// that does not exist, as on a machine without the package.
CheckRun runCheck(const QStringList& arguments, const QString& lang = QStringLiteral("tr_TR.UTF-8"),
                  const QString& systemRoot = QString());

// The user running the test, for --user.
QString testUser();
