/*
 * Implements the RC4 stream cipher and its use on pages. The constructor shuffles s_ by the key;
 * apply then XORs the keystream into the data in place, and a further call continues the stream.
 * applyPageCipher starts a new cipher for each page, so pages can be decoded in any order.
 */
#include "rc4.h"

#include <utility>

namespace jet {

Rc4::Rc4(std::span<const std::uint8_t> key) {
    for (int k = 0; k < 256; ++k)
        s_[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    std::uint8_t j = 0;
    for (std::size_t k = 0; k < 256; ++k) {
        // The key must not be empty, as its size is the divisor.
        j = static_cast<std::uint8_t>(j + s_[k] + key[k % key.size()]);
        std::swap(s_[k], s_[j]);
    }
}

void Rc4::apply(std::span<std::uint8_t> data) {
    for (auto& byte : data) {
        i_ = static_cast<std::uint8_t>(i_ + 1);
        j_ = static_cast<std::uint8_t>(j_ + s_[i_]);
        std::swap(s_[i_], s_[j_]);
        byte ^= s_[static_cast<std::uint8_t>(s_[i_] + s_[j_])];
    }
}

void applyPageCipher(std::span<std::uint8_t> page, std::uint32_t databaseKey, std::uint32_t pageNumber) {
    // Key 0x01020304 on page 5 gives 0x01020301, passed low byte first as 01 03 02 01.
    const std::uint32_t k = databaseKey ^ pageNumber;
    const std::uint8_t key[4] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                                 static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
    Rc4 rc4(key);
    rc4.apply(page);
}

} // namespace jet
