#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace jet {

// RC4 stream cipher, as Jet uses it for the header mask and for encoded pages.
class Rc4 {
public:
    explicit Rc4(std::span<const std::uint8_t> key);
    // XORs data with the next bytes of the keystream (encoding and decoding are the same).
    void apply(std::span<std::uint8_t> data);

private:
    // Held as 32-bit words: byte-wide state makes every swap a partial-register store, which
    // costs half the speed on the pages of an encoded database.
    std::array<std::uint32_t, 256> s_{};
    std::uint32_t i_ = 0;
    std::uint32_t j_ = 0;
};

// Decodes (or encodes) one page of an encoded database: key = database key XOR page number.
void applyPageCipher(std::span<std::uint8_t> page, std::uint32_t databaseKey, std::uint32_t pageNumber);

// Decodes two pages of the same size at once, their two keystreams generated in one loop: RC4
// waits on each step's own result, so two independent streams take little more time than one.
void applyPageCipherPair(std::span<std::uint8_t> first, std::uint32_t firstNumber, std::span<std::uint8_t> second,
                         std::uint32_t secondNumber, std::uint32_t databaseKey);

} // namespace jet
