/*
 * Generates RC4 keystreams and XORs them into data, either as a running stream or page by page.
 * Each page gets a key and a state of its own, so pages can be decoded in any order, and applying
 * the same call twice restores the input. The pair function repeats the algorithm on two byte-wide
 * states in one loop and has to give the same bytes as two single-page calls.
 */
#include "rc4.h"

#include <utility>

namespace jet {

// The key must not be empty, because its length is the divisor that repeats it over the 256
// rounds; a 4-byte key is used 64 times.
Rc4::Rc4(std::span<const std::uint8_t> key) {
    for (std::uint32_t k = 0; k < 256; ++k)
        s_[k] = k;
    std::uint32_t j = 0;
    for (std::size_t k = 0; k < 256; ++k) {
        j = (j + s_[k] + key[k % key.size()]) & 0xFF;
        const std::uint32_t t = s_[k];
        s_[k] = s_[j];
        s_[j] = t;
    }
}

void Rc4::apply(std::span<std::uint8_t> data) {
    // Local copies let the compiler keep the state out of reach of the data's stores.
    std::array<std::uint32_t, 256> s = s_;
    std::uint32_t i = i_;
    std::uint32_t j = j_;
    for (auto& byte : data) {
        i = (i + 1) & 0xFF;
        const std::uint32_t si = s[i];
        j = (j + si) & 0xFF;
        const std::uint32_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        // Read after both stores, since the index may land on a slot just swapped. With si 200 and
        // sj 100 it is 300 & 0xFF, which is 44.
        byte ^= static_cast<std::uint8_t>(s[(si + sj) & 0xFF]);
    }
    // Saving the state lets the next call continue the stream: 10 bytes and then 6 give the same
    // result as 16 at once.
    s_ = s;
    i_ = i;
    j_ = j;
}

namespace {

// Key 0x12345678 and page 5 give 0x1234567D, so the bytes are 7D 56 34 12.
std::array<std::uint8_t, 4> pageKey(std::uint32_t databaseKey, std::uint32_t pageNumber) {
    const std::uint32_t k = databaseKey ^ pageNumber;
    return {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k >> 16),
            static_cast<std::uint8_t>(k >> 24)};
}

// The key schedule, for applyPageCipherPair's byte-wide states.
void schedule(std::array<std::uint8_t, 256>& s, const std::array<std::uint8_t, 4>& key) {
    for (std::uint32_t k = 0; k < 256; ++k)
        s[k] = static_cast<std::uint8_t>(k);
    std::uint32_t j = 0;
    for (std::size_t k = 0; k < 256; ++k) {
        j = (j + s[k] + key[k % key.size()]) & 0xFF;
        std::swap(s[k], s[j]);
    }
}

} // namespace

void applyPageCipher(std::span<std::uint8_t> page, std::uint32_t databaseKey, std::uint32_t pageNumber) {
    const auto key = pageKey(databaseKey, pageNumber);
    Rc4 rc4(key);
    rc4.apply(page);
}

void applyPageCipherPair(std::span<std::uint8_t> first, std::uint32_t firstNumber, std::span<std::uint8_t> second,
                         std::uint32_t secondNumber, std::uint32_t databaseKey) {
    // The shared loop runs to one length, so pages of different sizes are decoded one after the
    // other.
    if (first.size() != second.size()) {
        applyPageCipher(first, databaseKey, firstNumber);
        applyPageCipher(second, databaseKey, secondNumber);
        return;
    }
    std::array<std::uint8_t, 256> a, b;
    schedule(a, pageKey(databaseKey, firstNumber));
    schedule(b, pageKey(databaseKey, secondNumber));
    // i moves the same way in both streams and is shared; ja and jb depend on each key's own
    // state.
    std::uint32_t i = 0, ja = 0, jb = 0;
    for (std::size_t p = 0; p < first.size(); ++p) {
        i = (i + 1) & 0xFF;
        const std::uint32_t sa = a[i], sb = b[i];
        ja = (ja + sa) & 0xFF;
        jb = (jb + sb) & 0xFF;
        const std::uint32_t ta = a[ja], tb = b[jb];
        a[i] = static_cast<std::uint8_t>(ta);
        b[i] = static_cast<std::uint8_t>(tb);
        a[ja] = static_cast<std::uint8_t>(sa);
        b[jb] = static_cast<std::uint8_t>(sb);
        first[p] ^= a[(sa + ta) & 0xFF];
        second[p] ^= b[(sb + tb) & 0xFF];
    }
}

} // namespace jet
