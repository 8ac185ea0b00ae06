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
// the arguments name one with --user.
CheckRun runCheck(const QStringList& arguments, const QString& lang = QStringLiteral("tr_TR.UTF-8"));

// The user running the test, for --user.
QString testUser();
