// RC4 and the page cipher of encoded files: the two pages decoded at once and the kept
// keystreams give exactly what RC4 gives page by page.

#include "jet/crypt/page_keystream.h"
#include "jet/crypt/rc4.h"

#include <QTest>
#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> randomPage(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> page(size);
    for (auto& b : page)
        b = static_cast<std::uint8_t>(random());
    return page;
}

std::vector<std::uint8_t> decodedOnce(std::vector<std::uint8_t> page, std::uint32_t key, std::uint32_t number) {
    jet::applyPageCipher(page, key, number);
    return page;
}

} // namespace

class PageCipherTest : public QObject {
    Q_OBJECT

private slots:
    void rc4KnownAnswer() {
        // The published test vector: key "Key", plain text "Plaintext".
        const std::uint8_t key[] = {'K', 'e', 'y'};
        std::vector<std::uint8_t> text{'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
        jet::Rc4(key).apply(text);
        QCOMPARE(text, (std::vector<std::uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
    }

    void pairAndKeptMatchOnePageAtATime_data() {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<quint32>("databaseKey");
        QTest::newRow("Jet 4.0 page") << 4096 << quint32(0x6b39dac7);
        QTest::newRow("Jet 3 page") << 2048 << quint32(0x0000beef);
        QTest::newRow("key with the page number's bits") << 4096 << quint32(0x00000003);
    }

    void pairAndKeptMatchOnePageAtATime() {
        QFETCH(int, pageSize);
        QFETCH(quint32, databaseKey);
        const auto size = static_cast<std::size_t>(pageSize);
        for (std::uint32_t n = 1; n < 6; ++n) {
            auto first = randomPage(size, n);
            auto second = randomPage(size, n + 100);
            const auto wantFirst = decodedOnce(first, databaseKey, n);
            const auto wantSecond = decodedOnce(second, databaseKey, n + 7);
            jet::applyPageCipherPair(first, n, second, n + 7, databaseKey);
            QCOMPARE(first, wantFirst);
            QCOMPARE(second, wantSecond);
        }
        // More pages than the store keeps, twice over: first decodes, kept ones, evicted ones.
        for (int round = 0; round < 2; ++round) {
            for (std::uint32_t n = 1; n < 200; n += (round == 0 ? 1 : 3)) {
                auto page = randomPage(size, n * 31);
                const auto want = decodedOnce(page, databaseKey, n);
                jet::applyPageCipherKept(page, databaseKey, n);
                QCOMPARE(page, want);
            }
        }
    }
};

QTEST_GUILESS_MAIN(PageCipherTest)
#include "tst_page_cipher.moc"
