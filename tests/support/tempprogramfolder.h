#pragma once

// A temporary program folder laid out as an installation has it: the settings file QEL.dll,
// the password setting QEL.key (mode 0600) and a product database written by the real
// zolvek-mkdb tool. Removed again when the object goes.

#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QProcess;

namespace zolvek::testsupport {

// How zolvek-mkdb stores the database.
struct DatabaseOptions {
    QString password;                               // empty: no password
    bool encode = false;                            // RC4-encode the pages
    QString priceType = QStringLiteral("currency"); // currency, double or text
    QString format = QStringLiteral("jet4");        // jet4, jet3 (Access 97) or accdb
    QStringList mkdbOptions{};                      // further zolvek-mkdb options as they stand
};

class TempProgramFolder {
public:
    TempProgramFolder();

    bool isValid() const;
    QString path() const;
    // The path of a file or folder inside, given with '/' separators ("slayt/1.jpg").
    QString filePath(const QString& relative) const;
    // What went wrong in the last call that returned false or an empty path.
    QString errorString() const;

    // Writes a product database from CSV text (header "barkod;urun;satis", ';' separated,
    // '"' quoting, an empty field is null) with zolvek-mkdb; returns its path, or empty.
    QString writeDatabase(const QString& csv, const DatabaseOptions& options,
                          const QString& name = QStringLiteral("urunler.mdb"));
    // QEL.dll with section ayar, key ip naming the database location.
    bool writeSettings(const QString& databaseLocation);
    // QEL.dll with exactly this content (for broken or unusual settings files).
    bool writeSettingsText(const QByteArray& content);
    // QEL.key holding the password on its first line.
    bool writePasswordSetting(const QString& password,
                              QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner);
    // All three at once: database, QEL.dll naming it and QEL.key with its password.
    bool install(const QString& csv, const DatabaseOptions& options = {});

private:
    bool fail(const QString& message);

    QTemporaryDir dir_;
    QString error_;
};

// The zolvek-mkdb executable of this build.
QString mkdbProgram();
// Starts a program of this build as the build runs its own: through a cross build's emulator
// (qemu-user) where it has one, so that no binfmt_misc handler is needed for it.
void startBuiltProgram(QProcess& process, const QString& program, const QStringList& arguments);

} // namespace zolvek::testsupport
