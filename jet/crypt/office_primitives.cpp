/*
 * Supplies the building blocks of the encryption schemes: hashing, byte layouts for passwords and
 * block numbers, AES over whole blocks, random bytes and the wiping of secrets. An Aes object
 * expands its key once for both directions, and the later calls only read the result.
 */
#include "office_primitives.h"

#include "office_encryption.h"

#include <nettle/cbc.h>

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace jet::office {

const nettle_hash* hashNamed(std::string_view name) {
    if (name == "SHA1" || name == "SHA-1")
        return &nettle_sha1;
    if (name == "SHA256")
        return &nettle_sha256;
    if (name == "SHA384")
        return &nettle_sha384;
    if (name == "SHA512")
        return &nettle_sha512;
    return nullptr;
}

// Hashes the parts as if they were joined, so their order matters but their boundaries do not. The
// hash's context must fit in 512 bytes.
Buffer hashOf(const nettle_hash& hash, std::initializer_list<View> parts) {
    alignas(16) std::uint8_t context[512];
    hash.init(context);
    for (View part : parts)
        hash.update(context, part.size(), part.data());
    Buffer out(hash.digest_size);
    hash.digest(context, out.size(), out.data());
    wipe(context);
    return out;
}

// Cuts or pads at the end: 20 bytes become 16 by losing the last four, or 24 by gaining four fill
// bytes.
Buffer fixLength(Buffer bytes, std::size_t size, std::uint8_t fill) {
    bytes.resize(size, fill);
    return bytes;
}

Buffer passwordBytes(std::u16string_view password) {
    password = password.substr(0, kMaxPasswordLength);
    Buffer out;
    out.reserve(password.size() * 2);
    // Low byte first, without a terminator: "A" gives 41 00.
    for (char16_t unit : password) {
        out.push_back(static_cast<std::uint8_t>(unit));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

Buffer littleEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Key 0x12345678 and page 3 give 0x1234567B, stored as 7B 56 34 12.
Buffer blockKey(std::uint32_t databaseKey, std::uint32_t pageNumber) {
    return littleEndian(databaseKey ^ pageNumber);
}

Aes::Aes(View key) {
    if (key.size() == 16)
        cipher_ = &nettle_aes128;
    else if (key.size() == 24)
        cipher_ = &nettle_aes192;
    else if (key.size() == 32)
        cipher_ = &nettle_aes256;
    // Callers must pass 16, 24 or 32 bytes, because the block functions use cipher_ without
    // testing it.
    if (!cipher_ || cipher_->context_size > sizeof encryptContext_) {
        cipher_ = nullptr;
        return;
    }
    cipher_->set_encrypt_key(encryptContext_, key.data());
    cipher_->set_decrypt_key(decryptContext_, key.data());
}

Aes::~Aes() {
    wipe(encryptContext_);
    wipe(decryptContext_);
}

void Aes::cbcDecrypt(View iv, std::span<std::uint8_t> data) const {
    // Nettle overwrites the chaining value as it goes, so a copy keeps the caller's iv unchanged.
    std::uint8_t chain[16];
    std::memcpy(chain, iv.data(), std::min<std::size_t>(iv.size(), 16));
    // Nettle decrypts in place.
    cbc_decrypt(decryptContext_, cipher_->decrypt, 16, chain, data.size() / 16 * 16, data.data(), data.data());
}

void Aes::cbcEncrypt(View iv, std::span<std::uint8_t> data) const {
    std::uint8_t chain[16];
    std::memcpy(chain, iv.data(), std::min<std::size_t>(iv.size(), 16));
    cbc_encrypt(encryptContext_, cipher_->encrypt, 16, chain, data.size() / 16 * 16, data.data(), data.data());
}

void Aes::ecbDecrypt(std::span<std::uint8_t> data) const {
    // Rounds down to whole blocks: of 40 bytes, 32 are processed and the last 8 stay as they are.
    cipher_->decrypt(decryptContext_, data.size() / 16 * 16, data.data(), data.data());
}

void Aes::ecbEncrypt(std::span<std::uint8_t> data) const {
    cipher_->encrypt(encryptContext_, data.size() / 16 * 16, data.data(), data.data());
}

// A plain memset on memory about to be released may be optimised away; explicit_bzero is not.
void wipeBytes(void* data, std::size_t size) {
    if (data)
        explicit_bzero(data, size);
}

void wipe(std::span<std::uint8_t> bytes) {
    wipeBytes(bytes.data(), bytes.size());
}

bool randomBytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from where it stopped. On false, out may be partly filled.
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace jet::office
