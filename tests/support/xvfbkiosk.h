#pragma once

// The real program on a virtual X server: what the end-to-end suites share to start it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace zolvek::testsupport {

// The first of tools that is not on PATH, or an empty string when all are there.
QString missingTool(std::initializer_list<const char*> tools);

// Copies the program file into folder, owner-only, and returns the copy's path (empty on
// failure). The program folder is the executable's own folder, so the kiosk runs from a copy.
QString copyProgramInto(const QString& program, const QString& folder);

// Runs script with arguments under xvfb-run on a fresh 1366 x 768 screen, standard output and
// error merged. QT_QPA_PLATFORM is removed from environment so the program picks xcb.
void startUnderXvfb(QProcess& process, QProcessEnvironment environment, const QString& script,
                    const QStringList& arguments);

} // namespace zolvek::testsupport
