// The Debian package as cpack builds it from this build tree: its control data, its file list,
// and what dpkg does with a shop's own files when it installs, upgrades and removes it (in a
// scratch root with dpkg --root, so the machine running the test is left alone).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Builds the package once with cpack, then checks that one .deb through external programs whose
// exit status and output come back in a Run. initTestCase leaves the paths of the package and of
// its dbgsym companion, and the text of the file listing, in members that the later slots read, so
// it has to succeed first. The data-driven slots compare control fields, listing lines and ELF
// sections with the rows of their _data slots. The two tests that install anything each make a
// fresh scratch root and skip unless run as root.
struct Run {
    // Stays -1 when the program cannot start, crashes or runs out of time. A normal exit gives 0
    // to 255, so a check for 0 covers both kinds of failure.
    int status = -1;
    QString out;
    QString err;
};

// Blocks until the program ends and collects both streams whole. An empty workingDirectory leaves
// the child in the test's own folder.
Run run(const QString& program, const QStringList& arguments, const QString& workingDirectory = QString()) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    Run result;
    // 280000 ms is 4 minutes 40 seconds; the default of 30 seconds could be too short for cpack.
    // The wait comes first, as exitStatus() tells something only about a process that has ended.
    if (!process.waitForFinished(280000) || process.exitStatus() != QProcess::NormalExit) {
        result.err = process.errorString();
        return result;
    }
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A file that cannot be opened reads as empty, so comparing the result with non-empty bytes also
// proves that the file exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content and keeps the permissions of an existing file. QFile makes no parent
// folders, so the folder must be there already, and it follows a symbolic link to its target.
bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A root that dpkg can install into: its database and nothing else.
bool makeScratchRoot(const QString& root) {
    // The chain stops at the first step that fails. An empty status file tells dpkg that no
    // package is installed yet.
    return QDir().mkpath(root + QStringLiteral("/var/lib/dpkg/info")) &&
           QDir().mkpath(root + QStringLiteral("/var/lib/dpkg/updates")) &&
           QDir().mkpath(root + QStringLiteral("/etc")) &&
           write(root + QStringLiteral("/var/lib/dpkg/status"), QByteArray());
}

// Maintainer scripts run outside a chroot with DPKG_ROOT set; dependencies are the host's concern.
Run dpkg(const QString& root, const QStringList& arguments) {
    // The options go ahead of the caller's action and its operands. The scratch database knows no
    // other package, so without --force-depends the unmet Depends would stop the configuration
    // step.
    return run(QStringLiteral("dpkg"),
               QStringList{QStringLiteral("--root=") + root, QStringLiteral("--force-script-chrootless"),
                           QStringLiteral("--force-depends"), QStringLiteral("--log=/dev/null")} +
                   arguments);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and each _data slot before the
// test of the same name. A failure or skip in initTestCase keeps the others from running.
class TestDebPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void controlData_data();
    void controlData();
    void fileList_data();
    void fileList();
    void conffiles();
    void fileName();
    void programsStripped_data();
    void programsStripped();
    void shopFilesSurvive_data();
    void shopFilesSurvive();
    void oldPamSessionGoes_data();
    void oldPamSessionGoes();

private:
    // Deletes its folder when the test object goes, so deb_ and dbgsym_ point to existing files
    // only as long as this member lives.
    QTemporaryDir output_;
    QString deb_;
    // Raw output of dpkg-deb --contents, one entry a line: mode, owner/group, size, date, time and
    // path.
    QString fileList_;
    QString dbgsym_;
};

void TestDebPackage::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
        QSKIP("dpkg-deb is not installed");
    QVERIFY(output_.isValid());
    // -B sends the packages to the temporary folder, so one left in the build tree by an earlier
    // run cannot be matched by the patterns below.
    const Run cpack =
        run(QStringLiteral(ZOLVEK_CPACK),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), output_.path(),
             QStringLiteral("--config"), QStringLiteral(ZOLVEK_BINARY_DIR "/CPackConfig.cmake")},
            QStringLiteral(ZOLVEK_BINARY_DIR));
    QVERIFY2(cpack.status == 0, qPrintable(cpack.out + cpack.err));
    // The pattern leaves out the debug package, whose name ends in .ddeb and not in .deb. The
    // count is checked before first(), which must not be called on an empty list.
    const QStringList debs = QDir(output_.path()).entryList({QStringLiteral("zolvek_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    deb_ = output_.filePath(debs.first());
    const QStringList dbgsyms = QDir(output_.path()).entryList({QStringLiteral("zolvek_*-dbgsym.ddeb")}, QDir::Files);
    QCOMPARE(dbgsyms.size(), 1);
    dbgsym_ = output_.filePath(dbgsyms.first());
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb_});
    QCOMPARE(contents.status, 0);
    fileList_ = contents.out;
}

// Each row names a control field and a fragment that must occur somewhere in its value, so several
// rows can share one field.
void TestDebPackage::controlData_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("part");

    QTest::newRow("name") << "Package"
                          << "zolvek";
    QTest::newRow("version") << "Version" << ZOLVEK_VERSION;
    // Found by dpkg-shlibdeps in the executables.
    QTest::newRow("Qt from shlibdeps") << "Depends"
                                       << "libqt6core6";
    // The open bracket asks for a minimum version without fixing which one, as that depends on the
    // system the package is built on.
    QTest::newRow("C library from shlibdeps") << "Depends"
                                              << "libc6 (>=";
    // Only loaded at run time, so no shared-library scan can find them.
    for (const char* runtime :
         {"qt6-wayland", "cage", "xwayland", "fonts-liberation", "fonts-crosextra-carlito",
          "fonts-dejavu-core", "fonts-dejavu-extra", "seatd", "locales | locales-all", "wlr-randr"})
        QTest::newRow(runtime) << "Depends" << runtime;
    // Every kind of product list the window reads is named where apt show puts it.
    for (const char* source : {".mdb", ".accdb", "Access 97", "Access 2007-2019", "PostgreSQL", "MariaDB/MySQL", "CSV"})
        QTest::newRow(source) << "Description" << source;
    // The share of the sales PC, mounted through /etc/fstab, needs mount.cifs.
    QTest::newRow("cifs-utils") << "Recommends"
                                << "cifs-utils";
    // The driver manager through shlibdeps; the drivers it loads, named in ip=odbc:, suggested.
    QTest::newRow("ODBC driver manager from shlibdeps") << "Depends"
                                                        << "libodbc2";
    for (const char* driver : {"tdsodbc", "odbc-postgresql", "odbc-mariadb"})
        QTest::newRow(driver) << "Suggests" << driver;
}

void TestDebPackage::controlData() {
    QFETCH(QString, field);
    QFETCH(QString, part);

    // With a single field name dpkg-deb prints the value alone, without the name. The test is for
    // containment: libqt6core6 is also found in libqt6core6t64.
    const Run value = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb_, field});
    QCOMPARE(value.status, 0);
    QVERIFY2(value.out.contains(part), qPrintable(field + QStringLiteral(": ") + value.out));
}

// Rows with shipped false assert that the path is absent; their empty mode is not looked at. A
// folder is written with its closing slash, as the listing shows it.
void TestDebPackage::fileList_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<QString>("mode");

    // The expectation follows the build: without the window, the program must be missing from the
    // package.
    QTest::newRow("window") << "./opt/zolvek/zolvek" << ZOLVEK_HAS_WINDOW << "-rwxr-xr-x";
    QTest::newRow("check") << "./opt/zolvek/zolvek-check" << true << "-rwxr-xr-x";
    QTest::newRow("database maker") << "./opt/zolvek/zolvek-mkdb" << true << "-rwxr-xr-x";
    QTest::newRow("kiosk wrapper") << "./opt/zolvek/zolvek-kiosk" << true << "-rwxr-xr-x";
    QTest::newRow("desktop wrapper") << "./opt/zolvek/zolvek-desktop" << true << "-rwxr-xr-x";
    QTest::newRow("autostart entry") << "./opt/zolvek/zolvek.desktop" << true << "-rw-r--r--";
    QTest::newRow("settings example") << "./opt/zolvek/QEL.dll.example" << true << "-rw-r--r--";
    QTest::newRow("slide folder") << "./opt/zolvek/slayt/" << true << "drwxr-xr-x";
    QTest::newRow("hidden pointer") << "./opt/zolvek/cursors/default/cursors/left_ptr" << true
                                    << "-rw-r--r--";
    QTest::newRow("text pointer") << "./opt/zolvek/cursors/default/cursors/xterm" << true << "-rw-r--r--";
    QTest::newRow("unit") << "./lib/systemd/system/zolvek.service" << true << "-rw-r--r--";
    QTest::newRow("kiosk user") << "./usr/lib/sysusers.d/zolvek.conf" << true << "-rw-r--r--";
    QTest::newRow("no PAM session") << "./etc/pam.d/zolvek" << false << "";
    QTest::newRow("locale setting") << "./etc/default/zolvek" << true << "-rw-r--r--";
    // The shop's own files: never in the package, or dpkg would replace and remove them.
    QTest::newRow("no QEL.dll") << "./opt/zolvek/QEL.dll" << false << "";
    QTest::newRow("no QEL.key") << "./opt/zolvek/QEL.key" << false << "";
    QTest::newRow("no slide") << "./opt/zolvek/slayt/1.jpg" << false << "";
}

void TestDebPackage::fileList() {
    QFETCH(QString, path);
    QFETCH(bool, shipped);
    QFETCH(QString, mode);

    QString line;
    // Matches from the blank before the path to the end of the line, so ./opt/zolvek/zolvek does
    // not pick up the line of zolvek-check. A symbolic link would not be found by its own path,
    // since its line ends with the target.
    for (const QString& entry : fileList_.split(QLatin1Char('\n')))
        if (entry.endsWith(QLatin1Char(' ') + path))
            line = entry;
    QCOMPARE(!line.isEmpty(), shipped);
    if (shipped) {
        QVERIFY2(line.startsWith(mode), qPrintable(line));
        // The owner must be root even when an ordinary user ran the build, as dpkg unpacks files
        // with the owner recorded in the archive.
        QVERIFY2(line.contains(QStringLiteral(" root/root ")), qPrintable(line));
    }
}

void TestDebPackage::conffiles() {
    QTemporaryDir control;
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--control"), deb_, control.path()}).status, 0);
    // The file ends with a newline; skipping empty parts keeps that from adding an empty name to
    // the list.
    QStringList listed = QString::fromUtf8(readAll(control.filePath(QStringLiteral("conffiles"))))
                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    listed.sort();
    // The whole list is compared, so a further conffile fails here until it is added. dpkg keeps a
    // local change only in files listed this way.
    QCOMPARE(listed, (QStringList{"/etc/default/zolvek"}));
    // dpkg executes these scripts directly, so each needs its execute bit. A missing script fails
    // too, since isExecutable() is false for it.
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
        QVERIFY2(QFileInfo(control.filePath(QString::fromLatin1(script))).isExecutable(), script);
}

void TestDebPackage::fileName() {
    // The release and the architecture the package was built for, as one package fits one
    // release (their library names differ): zolvek_0.1.0_debian12_amd64.deb.
    const Run arch = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb_, QStringLiteral("Architecture")});
    QCOMPARE(arch.status, 0);
    QFile osRelease(QStringLiteral("/etc/os-release"));
    QVERIFY(osRelease.open(QIODevice::ReadOnly));
    const QString release = QString::fromUtf8(osRelease.readAll());
    // Anchored at the start of a line, so ID does not match inside VERSION_ID. The optional quote
    // is skipped and the value ends at the next quote or newline: both ID=debian and
    // VERSION_ID="12" give the bare word. A missing key gives an empty string.
    auto field = [&](const QString& key) {
        return QRegularExpression(QStringLiteral("^%1=\"?([^\"\n]*)").arg(key), QRegularExpression::MultilineOption)
            .match(release)
            .captured(1);
    };
    QCOMPARE(QFileInfo(deb_).fileName(), QStringLiteral("zolvek_%1_%2%3_%4.deb")
                                             .arg(QStringLiteral(ZOLVEK_VERSION), field(QStringLiteral("ID")),
                                                  field(QStringLiteral("VERSION_ID")), arch.out.trimmed()));
}

void TestDebPackage::programsStripped_data() {
    QTest::addColumn<QString>("program");
    if (ZOLVEK_HAS_WINDOW)
        QTest::newRow("window") << "zolvek";
    for (const char* program : {"zolvek-check", "zolvek-jet", "zolvek-mkdb"})
        QTest::newRow(program) << program;
}

void TestDebPackage::programsStripped() {
    QFETCH(QString, program);
    if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty())
        QSKIP("readelf is not installed (package binutils)");
    QTemporaryDir unpacked;
    // Both packages are unpacked into one tree, so the programs lie under opt and their debug
    // files under usr/lib/debug of the same folder.
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, unpacked.path()}).status, 0);
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), dbgsym_, unpacked.path()}).status, 0);
    const QString shipped = unpacked.path() + QStringLiteral("/opt/zolvek/") + program;

    // The shipped program holds no debug information and no symbol table...
    const Run sections = run(QStringLiteral("readelf"), {QStringLiteral("-S"), QStringLiteral("-W"), shipped});
    QCOMPARE(sections.status, 0);
    QVERIFY2(!sections.out.contains(QStringLiteral(".debug_info")), qPrintable(sections.out));
    // The .dynsym table that the dynamic linker needs stays in a stripped program; its name does
    // not contain .symtab.
    QVERIFY2(!sections.out.contains(QStringLiteral(".symtab")), qPrintable(sections.out));

    // ...and the dbgsym package holds them under the program's build id, where gdb looks.
    const Run notes = run(QStringLiteral("readelf"), {QStringLiteral("-n"), shipped});
    // The first two hex digits name the folder and the rest the file: the id ab12cd34 leads to
    // .build-id/ab/12cd34.debug.
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]{2})([0-9a-f]+)")).match(notes.out);
    QVERIFY2(id.hasMatch(), qPrintable(notes.out));
    const QString debug =
        unpacked.path() + QStringLiteral("/usr/lib/debug/.build-id/%1/%2.debug").arg(id.captured(1), id.captured(2));
    const Run debugSections = run(QStringLiteral("readelf"), {QStringLiteral("-S"), QStringLiteral("-W"), debug});
    // readelf fails on a file that is not there, so this also shows that the debug file exists
    // under that name.
    QCOMPARE(debugSections.status, 0);
    QVERIFY2(debugSections.out.contains(QStringLiteral(".debug_info")), qPrintable(debug + debugSections.err));
}

void TestDebPackage::shopFilesSurvive_data() {
    QTest::addColumn<QString>("before"); // QEL.dll before the first install: "", a text, or "link"

    QTest::newRow("fresh folder") << "";
    QTest::newRow("shop's settings already there") << "[ayar]\nip=/mnt/dukkan/satis.mdb\n";
    QTest::newRow("shop's settings as a link") << "link";
}

// Takes one scratch root through install, reinstall, remove and purge, with the shop's files put
// in place between the steps. Each step builds on the state the one before it left.
void TestDebPackage::shopFilesSurvive() {
    QFETCH(QString, before);

    if (::geteuid() != 0)
        QSKIP("installing into a scratch root with dpkg needs root");
    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("root"));
    QVERIFY(makeScratchRoot(root));
    const QString folder = root + QStringLiteral("/opt/zolvek");
    const QString settings = folder + QStringLiteral("/QEL.dll");
    // Lies beside the scratch root and is not created here, so its appearance later would mean
    // that something wrote through the link.
    const QString linked = scratch.filePath(QStringLiteral("satis.ini"));
    // Made before the package is installed, so that the shop's settings can already be there when
    // the maintainer scripts first run.
    QVERIFY(QDir().mkpath(folder));
    if (before == QLatin1String("link"))
        QVERIFY(QFile::link(linked, settings)); // dangling: the postinst must not write through it
    else if (!before.isEmpty())
        QVERIFY(write(settings, before.toUtf8()));

    Run step = dpkg(root, {QStringLiteral("--install"), deb_});
    QVERIFY2(step.status == 0, qPrintable(step.out + step.err));
    // The name must stand at the start of a line, which is either after a newline or at the start
    // of the file; a user whose name merely ends in zolvek does not count.
    QVERIFY2(readAll(root + QStringLiteral("/etc/passwd")).contains("\nzolvek:") ||
                 readAll(root + QStringLiteral("/etc/passwd")).startsWith("zolvek:"),
             "the kiosk user was not created");
    QVERIFY(readAll(root + QStringLiteral("/etc/passwd")).contains(":/var/lib/zolvek:/usr/sbin/nologin"));
    // In seatd's group, which hands cage the display and the input devices.
    const QStringList groups = QString::fromUtf8(readAll(root + QStringLiteral("/etc/group"))).split(QLatin1Char('\n'));
    // A group line is name:password:id:members. The user must be a whole entry of the member list:
    // video:x:44:seat,zolvek matches, video:x:44:zolvek2 does not.
    QVERIFY2(!groups.filter(QRegularExpression(QStringLiteral("^video:[^:]*:[0-9]+:(.*,)?zolvek(,|$)"))).isEmpty(),
             qPrintable(groups.join(QLatin1Char('\n'))));
    if (before.isEmpty()) {
        // With no settings there before, the installation has to leave a QEL.dll equal to the
        // shipped example.
        QCOMPARE(readAll(settings), readAll(folder + QStringLiteral("/QEL.dll.example")));
    } else if (before == QLatin1String("link")) {
        QVERIFY(QFileInfo(settings).isSymLink());
        QVERIFY(!QFileInfo::exists(linked));
    } else {
        QCOMPARE(readAll(settings), before.toUtf8());
    }

    // The shop sets the program up; an upgrade and then a removal must leave all of it.
    const QByteArray shopSettings = "[ayar]\nip=/mnt/dukkan/urunler.mdb\n";
    // Left out for the link, as writing would follow it and create the target.
    if (before != QLatin1String("link"))
        QVERIFY(write(settings, shopSettings));
    QVERIFY(write(folder + QStringLiteral("/QEL.key"), "parola\n"));
    QVERIFY(write(folder + QStringLiteral("/slayt/1.jpg"), "slide"));
    const QByteArray settingsNow = before == QLatin1String("link") ? QByteArray() : readAll(settings);

    // Installing the version that is already there takes dpkg's upgrade path: files are replaced
    // and the maintainer scripts are called with upgrade, so no second package is needed.
    step = dpkg(root, {QStringLiteral("--install"), deb_});
    QVERIFY2(step.status == 0, qPrintable(step.out + step.err));
    step = dpkg(root, {QStringLiteral("--remove"), QStringLiteral("zolvek")});
    QVERIFY2(step.status == 0, qPrintable(step.out + step.err));
    // Shows that the removal really took the package's own files, so that the shop's files staying
    // behind means something.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/zolvek-check")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/QEL.dll.example")));
    // isSymLink() looks at the link itself; exists() would follow it and report false for a
    // dangling one.
    if (before == QLatin1String("link"))
        QVERIFY(QFileInfo(settings).isSymLink());
    else
        QCOMPARE(readAll(settings), settingsNow);
    QCOMPARE(readAll(folder + QStringLiteral("/QEL.key")), QByteArray("parola\n"));
    QCOMPARE(readAll(folder + QStringLiteral("/slayt/1.jpg")), QByteArray("slide"));

    // Purging calls postrm once more, now with purge, and drops the conffiles. The key and the
    // slide must outlast this step as well.
    step = dpkg(root, {QStringLiteral("--purge"), QStringLiteral("zolvek")});
    QVERIFY2(step.status == 0, qPrintable(step.out + step.err));
    QCOMPARE(readAll(folder + QStringLiteral("/QEL.key")), QByteArray("parola\n"));
    QCOMPARE(readAll(folder + QStringLiteral("/slayt/1.jpg")), QByteArray("slide"));
}

void TestDebPackage::oldPamSessionGoes_data() {
    QTest::addColumn<bool>("edited"); // the shop changed /etc/pam.d/zolvek

    QTest::newRow("as installed") << false;
    QTest::newRow("changed by the shop") << true;
}

void TestDebPackage::oldPamSessionGoes() {
    QFETCH(bool, edited);

    // Earlier packages shipped the conffile /etc/pam.d/zolvek; an upgrade removes it, keeping a
    // changed one as .dpkg-bak. The earlier package is this one rebuilt with that file and an
    // earlier version, its maintainer scripts without the removal.
    if (::geteuid() != 0)
        QSKIP("installing into a scratch root with dpkg needs root");
    QTemporaryDir scratch;
    const QString tree = scratch.filePath(QStringLiteral("old"));
    // Unpacks the files together with the control data in a DEBIAN folder, the layout that --build
    // takes further down.
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--raw-extract"), deb_, tree}).status, 0);
    const QByteArray session = "auth     required pam_unix.so nullok\naccount  required pam_unix.so\n"
                               "session  required pam_unix.so\nsession  required pam_systemd.so\n";
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/etc/pam.d")));
    QVERIFY(write(tree + QStringLiteral("/etc/pam.d/zolvek"), session));
    // The file must be listed here for dpkg to record its checksum, by which the upgrade tells an
    // untouched file from a changed one.
    QVERIFY(write(tree + QStringLiteral("/DEBIAN/conffiles"), "/etc/default/zolvek\n/etc/pam.d/zolvek\n"));
    QVERIFY(QFile::remove(tree + QStringLiteral("/DEBIAN/preinst")));
    for (const char* script : {"postinst", "postrm"}) {
        const QString path = tree + QStringLiteral("/DEBIAN/") + QString::fromLatin1(script);
        QByteArray text = readAll(path);
        // The text has to match the line in the scripts to the letter, newline included; replace()
        // leaves the script as it is when nothing matches. Change both together.
        text.replace("dpkg-maintscript-helper rm_conffile /etc/pam.d/zolvek -- \"$@\"\n", "");
        QVERIFY(write(path, text));
    }
    QByteArray control = readAll(tree + QStringLiteral("/DEBIAN/control"));
    // The newlines on both sides tie the match to the whole Version line. The check after it
    // catches a replacement that found nothing. The number must stay below the current version, or
    // the later install would be a downgrade.
    control.replace("\nVersion: " ZOLVEK_VERSION "\n", "\nVersion: 0.0.1\n");
    QVERIFY(control.contains("\nVersion: 0.0.1\n"));
    QVERIFY(write(tree + QStringLiteral("/DEBIAN/control"), control));
    // The file name is just a label: dpkg reads package, version and architecture from the control
    // data inside.
    const QString old = scratch.filePath(QStringLiteral("zolvek_0.0.1_amd64.deb"));
    const Run built = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--build"), tree, old});
    QVERIFY2(built.status == 0, qPrintable(built.out + built.err));

    const QString root = scratch.filePath(QStringLiteral("root"));
    QVERIFY(makeScratchRoot(root));
    Run step = dpkg(root, {QStringLiteral("--install"), old});
    QVERIFY2(step.status == 0, qPrintable(step.out + step.err));
    const QString file = root + QStringLiteral("/etc/pam.d/zolvek");
    // Proves that the earlier package did install the file; otherwise its absence after the
    // upgrade would show nothing.
    QCOMPARE(readAll(file), session);
    const QByteArray changed = session + "session  optional pam_limits.so\n";
    if (edited)
        QVERIFY(write(file, changed));

    step = dpkg(root, {QStringLiteral("--install"), deb_});
    QVERIFY2(step.status == 0, qPrintable(step.out + step.err));
    QVERIFY(!QFileInfo::exists(file));
    // The backup must exist in the changed case and must be missing in the untouched one, so one
    // comparison covers both rows.
    QCOMPARE(QFileInfo::exists(file + QStringLiteral(".dpkg-bak")), edited);
    if (edited)
        QCOMPARE(readAll(file + QStringLiteral(".dpkg-bak")), changed);
    // Also catches the names dpkg-maintscript-helper uses in between, such as .dpkg-remove and
    // .dpkg-backup, which must be gone once the upgrade is configured.
    QCOMPARE(QDir(root + QStringLiteral("/etc/pam.d")).entryList(QDir::Files).filter(QStringLiteral("dpkg-")),
             edited ? QStringList{QStringLiteral("zolvek.dpkg-bak")} : QStringList());
}

// Runs with a QCoreApplication, so the test needs no display. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDebPackage)
#include "tst_debpackage.moc"
