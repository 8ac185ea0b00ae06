#pragma once

// The building blocks the Office encryption schemes share, over Nettle's hashes and ciphers.

#include <nettle/nettle-meta.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace jet::office {

// Overwrites size bytes at data in a way the compiler does not leave out.
void wipeBytes(void* data, std::size_t size);

// Memory that is overwritten before it is given back: keys, hashes of the password and what
// was decrypted with them do not linger in freed heap, where a later allocation or a core dump
// would find them. A vector's storage left behind when it grows is overwritten too.
template <typename T> struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <typename U> WipingAllocator(const WipingAllocator<U>&) {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) {
        wipeBytes(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U> bool operator==(const WipingAllocator<U>&) const { return true; }
};

using Buffer = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;
using View = std::span<const std::uint8_t>;

// Nettle's hash of an [MS-OFFCRYPTO] name ("SHA1", "SHA512"); nullptr for others.
const nettle_hash* hashNamed(std::string_view name);

// The hash of the parts, one after the other.
Buffer hashOf(const nettle_hash& hash, std::initializer_list<View> parts);

// bytes cut to size, or padded to it with fill ([MS-OFFCRYPTO] 2.3.4.11, 2.3.4.12).
Buffer fixLength(Buffer bytes, std::size_t size, std::uint8_t fill);

// The password as the schemes hash it: UTF-16LE, at most kMaxPasswordLength code units.
Buffer passwordBytes(std::u16string_view password);

// The 4 little-endian bytes of a 32-bit value.
Buffer littleEndian(std::uint32_t value);

// The block number of a page: the database key XORed with the page number.
Buffer blockKey(std::uint32_t databaseKey, std::uint32_t pageNumber);

// An AES key schedule for one key (16, 24 or 32 bytes), both directions.
class Aes {
public:
    explicit Aes(View key); // key sizes other than 16, 24, 32: valid() is false
    ~Aes();
    Aes(const Aes&) = delete;
    Aes& operator=(const Aes&) = delete;
    bool valid() const { return cipher_ != nullptr; }
    void cbcDecrypt(View iv, std::span<std::uint8_t> data) const;
    void cbcEncrypt(View iv, std::span<std::uint8_t> data) const;
    void ecbDecrypt(std::span<std::uint8_t> data) const;
    void ecbEncrypt(std::span<std::uint8_t> data) const;

private:
    const nettle_cipher* cipher_ = nullptr;
    alignas(16) std::uint8_t encryptContext_[512]{};
    alignas(16) std::uint8_t decryptContext_[512]{};
};

// Overwrites key material before it is released.
void wipe(std::span<std::uint8_t> bytes);

// Random bytes from the operating system; false if it has none to give.
bool randomBytes(std::span<std::uint8_t> out);

} // namespace jet::office
