// Reads asked for at once from a file: each request gets its own bytes, whether helpers made
// it or the caller did, with many callers at a time; a read past the end fails the call.

#include "jet/file/page_source.h"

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

// A file of random bytes, opened with every readAll made at once.
Opened openRandomFile(const QTemporaryDir& dir) {
    Opened out;
    out.bytes.resize(kFileSize);
    std::mt19937 random(7);
    for (auto& b : out.bytes)
        b = static_cast<std::uint8_t>(random());
    const QString path = dir.filePath(QStringLiteral("pages.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(out.bytes.data()), qint64(out.bytes.size())) != qint64(kFileSize))
        return out;
    file.close();
    auto opened = jet::openFileSource(path.toStdString(), jet::ReadsAtOnce::Always);
    if (auto* s = std::get_if<std::unique_ptr<jet::PageSource>>(&opened))
        out.source = std::move(*s);
    return out;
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
};

QTEST_GUILESS_MAIN(PageSourceReads)
#include "tst_page_source.moc"
