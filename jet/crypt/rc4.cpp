#include "rc4.h"

namespace jet {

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
        byte ^= static_cast<std::uint8_t>(s[(si + sj) & 0xFF]);
    }
    s_ = s;
    i_ = i;
    j_ = j;
}

void applyPageCipher(std::span<std::uint8_t> page, std::uint32_t databaseKey, std::uint32_t pageNumber) {
    const std::uint32_t k = databaseKey ^ pageNumber;
    const std::uint8_t key[4] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                                 static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
    Rc4 rc4(key);
    rc4.apply(page);
}

} // namespace jet
