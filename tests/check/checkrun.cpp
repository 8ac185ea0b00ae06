/*
 * Starts the check program as a child process in a prepared environment and hands back its exit
 * status and both outputs. A run that fails to start, crashes or outlasts two minutes returns the
 * untouched CheckRun, so status -1 means there is no result.
 */
#include "checkrun.h"

#include <QProcess>
#include <pwd.h>
#include <unistd.h>

QString testUser() {
    const struct passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

CheckRun runCheck(const QStringList& arguments, const QString& lang, const QString& systemRoot) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("LC_")))
            env.remove(name);
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("ZOLVEK_CHECK_ROOT"),
               systemRoot.isEmpty() ? QStringLiteral("/nonexistent/zolvek-check-root") : systemRoot);

    QStringList args = arguments;
    const bool userGiven = std::any_of(
        args.begin(), args.end(), [](const QString& a) { return a.startsWith(QLatin1String("--user")); });
    // Goes in front, because behind a trailing --barcode without a value it would be taken as that
    // value.
    if (!userGiven)
        args.prepend(QStringLiteral("--user=") + testUser());

    QProcess check;
    check.setProcessEnvironment(env);
    check.start(QStringLiteral(ZOLVEK_CHECK_PROGRAM), args);
    CheckRun run;
    if (!check.waitForFinished(120000) || check.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = check.exitCode();
    run.out = QString::fromUtf8(check.readAllStandardOutput());
    run.err = QString::fromUtf8(check.readAllStandardError());
    return run;
}
