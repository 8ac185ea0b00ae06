// Reads asked for at once from a file: each request gets its own bytes, whether helpers made
// it or the caller did, with many callers at a time; a read past the end fails the call; a
// share that stops answering holds them until it answers again.

#include "jet/file/page_source.h"
#include "jet/file/read_helpers.h"
#include "slowmount.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <random>
#include <thread>

namespace {

constexpr std::size_t kFileSize = 1 << 20;

struct Opened {
    std::unique_ptr<jet::PageSource> source;
    std::vector<std::uint8_t> bytes; // what the file holds
};

// Writes a file of random bytes into folder; the bytes, or none when it cannot be written.
std::vector<std::uint8_t> writeRandomFile(const QString& folder) {
    std::vector<std::uint8_t> bytes(kFileSize);
    std::mt19937 random(7);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    QFile file(QDir(folder).filePath(QStringLiteral("pages.bin")));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(kFileSize))
        return {};
    return bytes;
}

std::unique_ptr<jet::PageSource> openIn(const QString& folder, jet::ReadsAtOnce atOnce) {
    auto opened = jet::openFileSource(QDir(folder).filePath(QStringLiteral("pages.bin")).toStdString(), atOnce);
    if (auto* s = std::get_if<std::unique_ptr<jet::PageSource>>(&opened))
        return std::move(*s);
    return nullptr;
}

// A file of random bytes, opened with every readAll made at once.
Opened openRandomFile(const QTemporaryDir& dir) {
    Opened out;
    out.bytes = writeRandomFile(dir.path());
    if (!out.bytes.empty())
        out.source = openIn(dir.path(), jet::ReadsAtOnce::Always);
    return out;
}

int threadsOfThisProcess() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// count requests at random places, each with a buffer of its own.
struct Requests {
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<jet::ReadRequest> requests;

    Requests(int count, std::mt19937& random) {
        buffers.resize(std::size_t(count));
        for (auto& b : buffers) {
            b.assign(1 + random() % 9000, 0xEE);
            const std::uint64_t offset = random() % (kFileSize - b.size());
            requests.push_back({offset, b});
        }
    }

    // Whether every buffer holds the file's bytes at its offset.
    bool match(const std::vector<std::uint8_t>& file) const {
        for (const auto& r : requests)
            if (!std::equal(r.out.begin(), r.out.end(), file.begin() + std::ptrdiff_t(r.offset)))
                return false;
        return true;
    }
};

} // namespace

class PageSourceReads : public QObject {
    Q_OBJECT

private slots:
    void eachRequestGetsItsBytes_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("one for each helper and the caller") << 4;
        QTest::newRow("more than the helpers take") << 11;
    }

    void eachRequestGetsItsBytes() {
        QFETCH(int, count);
        QTemporaryDir dir;
        Opened file = openRandomFile(dir);
        QVERIFY(file.source);
        std::mt19937 random(count);
        for (int round = 0; round < 50; ++round) {
            Requests r(count, random);
            const std::uint64_t before = jet::fileDependentReads();
            const jet::Error e = file.source->readAll(r.requests);
            QVERIFY2(!e, e.detail.c_str());
            QVERIFY(r.match(file.bytes));
            // Made at once: one wait, one round trip over a share.
            QCOMPARE(jet::fileDependentReads() - before, std::uint64_t(1));
        }
    }

    // A request past the end fails the call, wherever it stands; the others are still filled.
    void readPastTheEndFails_data() {
        QTest::addColumn<int>("failing");
        QTest::newRow("the caller's own") << 0;
        QTest::newRow("a helper's") << 2;
    }

    void readPastTheEndFails() {
        QFETCH(int, failing);
        QTemporaryDir dir;
        Opened file = openRandomFile(dir);
        QVERIFY(file.source);
        std::mt19937 random(3);
        Requests r(4, random);
        std::vector<std::uint8_t> tail(4096);
        r.requests[std::size_t(failing)] = {kFileSize - 100, tail};
        const jet::Error e = file.source->readAll(r.requests);
        QCOMPARE(e.kind, jet::ErrorKind::Damaged);
        QCOMPARE(e.detail, std::string("file ends early"));
        r.requests.erase(r.requests.begin() + failing);
        QVERIFY(r.match(file.bytes));
    }

    // Callers on several threads at once share the few helpers; those that find none read for
    // themselves, and nobody gets another's bytes.
    void manyCallersAtOnce() {
        QTemporaryDir dir;
        Opened file = openRandomFile(dir);
        QVERIFY(file.source);
        std::atomic<int> wrong{0};
        std::vector<std::thread> callers;
        for (int t = 0; t < 6; ++t) {
            callers.emplace_back([&, t] {
                std::mt19937 random(100 + t);
                for (int round = 0; round < 300; ++round) {
                    Requests r(1 + int(random() % 6), random);
                    if (file.source->readAll(r.requests) || !r.match(file.bytes))
                        ++wrong;
                }
            });
        }
        for (auto& c : callers)
            c.join();
        QCOMPARE(wrong.load(), 0);
    }

    // Callers whose reads wait on a share that stopped answering all go on once it answers
    // again, each with its own bytes; the threads the waits take stay few.
    void stoppedShareAnswersAgain() {
        const QString missing = zolvek::testsupport::fuseMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no slow mount can be made: ") + missing));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("files")) && QDir(dir.path()).mkpath(QStringLiteral("mount")));
        const std::vector<std::uint8_t> bytes = writeRandomFile(dir.filePath(QStringLiteral("files")));
        QVERIFY(!bytes.empty());
        const QString gate = dir.filePath(QStringLiteral("gate"));
        QFile gateFile(gate);
        QVERIFY(gateFile.open(QIODevice::WriteOnly));
        gateFile.close();
        zolvek::testsupport::SlowMount mount;
        const QString mounted = mount.mount(dir.filePath(QStringLiteral("files")), dir.filePath(QStringLiteral("mount")),
                                            0, 1e9, QStringLiteral("pages.bin"), gate);
        if (!mounted.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no slow mount can be made: ") + mounted));
        // A FUSE mount counts as a share: its reads are made at once.
        const auto source = openIn(dir.filePath(QStringLiteral("mount")), jet::ReadsAtOnce::OnShares);
        QVERIFY(source);

        const int threadsBefore = threadsOfThisProcess();
        constexpr int kCallers = 3;
        std::atomic<int> done{0}, wrong{0};
        std::vector<std::jthread> callers;
        // However the test ends, the share answers and the callers are joined before what they
        // read from goes.
        const auto answerAndJoin = qScopeGuard([&] {
            QFile::remove(gate);
            callers.clear();
        });
        for (int t = 0; t < kCallers; ++t) {
            callers.emplace_back([&, t] {
                std::mt19937 random(200 + t);
                Requests r(4, random);
                if (source->readAll(r.requests) || !r.match(bytes))
                    ++wrong;
                ++done;
            });
        }
        // Each caller waits on its first read, the helpers on one each; a caller that finds none
        // free reads the rest itself, after its first. So the share holds that many reads, and
        // the process has no more threads than the callers and the helpers besides its own.
        const auto heldReads = [&] {
            QFile held(gate + QStringLiteral(".held"));
            return held.open(QIODevice::ReadOnly) ? int(held.readAll().count('\n')) : 0;
        };
        QTRY_COMPARE(heldReads(), kCallers + jet::kReadHelpers);
        QCOMPARE(done.load(), 0);
        QVERIFY(threadsOfThisProcess() <= threadsBefore + kCallers + jet::kReadHelpers);
        QVERIFY(QFile::remove(gate));
        callers.clear(); // joins them
        QCOMPARE(done.load(), kCallers);
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(PageSourceReads)
#include "tst_page_source.moc"
