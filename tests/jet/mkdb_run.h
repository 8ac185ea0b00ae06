#pragma once

// Writes test databases with the real zolvek-mkdb of this build.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace jettest {

// Runs zolvek-mkdb with arguments, then the CSV (when given, written to a file first) and the
// output path dir/name. Returns the output path, or empty with the tool's message in error.
QString runMkdb(const QTemporaryDir& dir, const QString& name, const QStringList& arguments,
                const QString& csv, QString* error = nullptr);

} // namespace jettest
