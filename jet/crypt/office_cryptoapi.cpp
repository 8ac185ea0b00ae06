// RC4 CryptoAPI encryption ([MS-OFFCRYPTO] 2.3.5.1-2.3.5.2) and the AES that Access writes with
// the same header when a non-standard cryptographic provider is set: a binary EncryptionHeader
// and EncryptionVerifier (2.3.2, 2.3.3); the password hashed once with the salt; each page
// under a key hashed from that and its block number.

#include "office_schemes.h"

#include <nettle/arcfour.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace jet::office {

namespace {

constexpr std::uint32_t kFlagCryptoApi = 0x04;
constexpr std::uint32_t kFlagExternal = 0x10;
constexpr std::uint32_t kFlagAes = 0x20;
// An algorithm id of 0 names no algorithm, so readHeader takes the cipher from the flags instead.
constexpr std::uint32_t kAlgorithmFromFlags = 0;
constexpr std::uint32_t kAlgorithmRc4 = 0x6801;
constexpr std::uint32_t kAlgorithmAes128 = 0x660E;
constexpr std::uint32_t kAlgorithmAes192 = 0x660F;
// The three AES ids follow one another, and readHeader computes the key size from their distance
// to the first, so the order matters.
constexpr std::uint32_t kAlgorithmAes256 = 0x6610;
constexpr std::uint32_t kHashFromFlags = 0;
constexpr std::uint32_t kHashSha1 = 0x8004;

// In the encryption information: version (4 bytes), flags, the header's size, the header, the
// verifier. In the header: flags, size extra, algorithm, hash, key bits, provider type, two
// reserved fields, then the provider's name (UTF-16LE, ending with 0).
constexpr std::size_t kHeaderSizeField = 8;
constexpr std::size_t kHeaderStart = 12;
constexpr std::size_t kHeaderFlags = 0;
constexpr std::size_t kHeaderAlgorithm = 8;
constexpr std::size_t kHeaderHash = 12;
constexpr std::size_t kHeaderKeyBits = 16;
constexpr std::size_t kHeaderProviderName = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kVerifierSize = 16;
constexpr std::size_t kSha1Size = 20;

// Reads four bytes, lowest first, without a bounds check: callers make sure that at + 4 lies
// within b. The top byte is widened before its shift because a byte of 0x80 or more shifted by 24
// would not fit in an int.
std::uint32_t u32(View b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

enum class Cipher { Rc4, Aes };

// Filled by readHeader. The contents are complete only when it returns Status::Ok; a refusal may
// leave some fields set.
struct Header {
    Cipher cipher = Cipher::Rc4;
    std::size_t keyBits = 0;
    std::string provider; // the provider's name, ASCII letters only, for the description
    Buffer salt;
    Buffer verifier;     // encrypted
    Buffer verifierHash; // encrypted: 20 bytes for RC4, 32 for AES
};

// Checks every size before the bytes behind it are read, then settles cipher and key size, then
// copies salt and verifier. Ok means only that the header is well formed: the password is not
// looked at and the returned cipher is null.
Opened readHeader(View info, Header& h) {
    if (info.size() < kHeaderStart + 4)
        return failed(Status::Malformed, "encryption header shorter than its fields");
    const std::uint32_t headerSize = u32(info, kHeaderSizeField);
    // The lower bound of 32 guarantees that the fixed fields read below exist. The subtraction
    // cannot wrap, as info has at least 16 bytes here; with 200 bytes of info the header may take
    // at most 188.
    if (headerSize < kHeaderProviderName || headerSize > info.size() - kHeaderStart)
        return failed(Status::Malformed, "encryption header size past its page");
    const View header = info.subspan(kHeaderStart, headerSize);
    const std::uint32_t flags = u32(header, kHeaderFlags);
    const std::uint32_t algorithm = u32(header, kHeaderAlgorithm);
    const std::uint32_t hash = u32(header, kHeaderHash);
    std::uint32_t keyBits = u32(header, kHeaderKeyBits);

    // The name ends at a zero unit or at the end of the header, whichever comes first. An odd last
    // byte is left out, and units that are not printable ASCII become '?'.
    for (std::size_t i = kHeaderProviderName; i + 1 < header.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(header[i] | header[i + 1] << 8);
        if (unit == 0)
            break;
        h.provider.push_back(unit < 0x80 && std::isprint(unit) ? static_cast<char>(unit) : '?');
    }

    if ((flags & kFlagExternal) != 0)
        return failed(Status::Unsupported, "encryption by an external provider");
    if (hash != kHashFromFlags && hash != kHashSha1)
        return failed(Status::Unsupported, "encryption hash other than SHA-1");
    std::size_t aesBits = 0;
    switch (algorithm) {
    case kAlgorithmFromFlags:
        if ((flags & kFlagCryptoApi) == 0)
            return failed(Status::Unsupported, "encryption algorithm not named");
        h.cipher = (flags & kFlagAes) != 0 ? Cipher::Aes : Cipher::Rc4;
        aesBits = 128;
        break;
    case kAlgorithmRc4:
        h.cipher = Cipher::Rc4;
        break;
    case kAlgorithmAes128:
    case kAlgorithmAes192:
    case kAlgorithmAes256:
        h.cipher = Cipher::Aes;
        // 0x660E gives 128, 0x660F gives 128 + 64 = 192 and 0x6610 gives 128 + 128 = 256.
        aesBits = 128 + 64 * (algorithm - kAlgorithmAes128);
        break;
    default:
        return failed(Status::Unsupported, "encryption algorithm " + std::to_string(algorithm));
    }
    if (h.cipher == Cipher::Rc4) {
        // Without a size the provider's default: 40 bits for the base provider (or none named).
        if (keyBits == 0) {
            // Works on a copy so that the description keeps the name's own capitals. "Some Base
            // Provider" contains " base " and gives 40 bits, "Some Strong Provider" gives 128, and
            // an empty or blank name gives 40.
            std::string lower = h.provider;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return std::tolower(c); });
            keyBits = lower.find_first_not_of(' ') == std::string::npos || lower.find(" base ") != std::string::npos
                          ? 40
                          : 128;
        }
        // Whole bytes only, since openCryptoApi divides by 8. The key is then 5 to 16 bytes, which
        // a 20-byte SHA-1 can always supply.
        if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0)
            return failed(Status::Malformed, "RC4 key size out of range");
    } else {
        if (keyBits == 0)
            keyBits = static_cast<std::uint32_t>(aesBits);
        // Aes accepts only keys of 16, 24 or 32 bytes and its block functions rely on that, so a
        // size that differs from the algorithm's must not get further.
        if (keyBits != aesBits)
            return failed(Status::Malformed, "AES key size not the algorithm's");
    }
    h.keyBits = keyBits;

    // EncryptionVerifier: salt size, salt, verifier, hash size, hash.
    const std::size_t hashSize = h.cipher == Cipher::Rc4 ? kSha1Size : 32;
    // AES works in blocks of 16, so the 20-byte hash is stored as 32 bytes under it; RC4 keeps it
    // at 20.
    const std::size_t verifierStart = kHeaderStart + headerSize;
    // The verifier takes 4 + 16 + 16 + 4 bytes plus the hash: 60 for RC4, 72 for AES. headerSize
    // was checked above, so the subtraction cannot wrap.
    if (info.size() - verifierStart < 4 + kSaltSize + kVerifierSize + 4 + hashSize)
        return failed(Status::Malformed, "encryption verifier past its page");
    const View v = info.subspan(verifierStart);
    if (u32(v, 0) != kSaltSize)
        return failed(Status::Malformed, "encryption salt size not 16");
    // This field gives the length of the SHA-1 itself, so it is 20 for AES too, although 32 bytes
    // are stored.
    if (u32(v, 4 + kSaltSize + kVerifierSize) != kSha1Size)
        return failed(Status::Malformed, "encryption verifier hash size not 20");
    h.salt.assign(v.begin() + 4, v.begin() + 4 + kSaltSize);
    h.verifier.assign(v.begin() + 4 + kSaltSize, v.begin() + 4 + kSaltSize + kVerifierSize);
    const std::size_t hashAt = 4 + kSaltSize + kVerifierSize + 4;
    h.verifierHash.assign(v.begin() + hashAt, v.begin() + hashAt + hashSize);
    return Opened{Status::Ok, {}, nullptr, {}};
}

// Keeps the salted password hash and derives a new key from it for each page, so pages can be
// handled in any order. The hash is as good as the password for reading the file, hence the wipe
// in the destructor. crypt is public because openCryptoApi also uses it on the verifier.
class Rc4Cipher final : public PageCipher {
public:
    Rc4Cipher(Buffer baseHash, std::size_t keyBytes, std::uint32_t databaseKey)
        : baseHash_(std::move(baseHash)), keyBytes_(keyBytes), databaseKey_(databaseKey) {}
    ~Rc4Cipher() override { wipe(baseHash_); }

    // [MS-OFFCRYPTO] 2.3.5.2: SHA-1 of the base hash and the block, cut to the key size; a
    // 40-bit key is padded with zeros to 128 bits.
    void crypt(std::span<std::uint8_t> data, View block) const {
        Buffer key = fixLength(hashOf(nettle_sha1, {baseHash_, block}), keyBytes_, 0);
        // RC4's key schedule depends on the key's length, so five bytes followed by eleven zeros
        // give another stream than the five alone. Other sizes are used as they are.
        if (keyBytes_ == 5)
            key.resize(16, 0);
        // A new context for each call starts the key stream from its beginning. It is wiped
        // afterwards along with the key, as its state is derived from it.
        arcfour_ctx ctx;
        arcfour_set_key(&ctx, key.size(), key.data());
        arcfour_crypt(&ctx, data.size(), data.data(), data.data());
        wipe(key);
        wipe({reinterpret_cast<std::uint8_t*>(&ctx), sizeof ctx});
    }
    void decrypt(std::span<std::uint8_t> page, std::uint32_t pageNumber) const override {
        crypt(page, blockKey(databaseKey_, pageNumber));
    }
    // RC4 XORs the data with a key stream, so encrypting is the same operation as decrypting.
    void encrypt(std::span<std::uint8_t> page, std::uint32_t pageNumber) const override {
        crypt(page, blockKey(databaseKey_, pageNumber));
    }

private:
    Buffer baseHash_;
    std::size_t keyBytes_;
    std::uint32_t databaseKey_;
};

// [MS-OFFCRYPTO] 2.3.4.7 with no further rounds, as the non-standard provider uses it: the
// key is cut from SHA-1 of the hash XORed into 64 bytes of 0x36, then of 0x5C.
Buffer aesKey(View baseHash, View block, std::size_t keyBytes) {
    const Buffer final = hashOf(nettle_sha1, {baseHash, block});
    Buffer x1(64, 0x36), x2(64, 0x5C);
    // Only the first 20 of the 64 bytes change; the other 44 keep their fill value.
    for (std::size_t i = 0; i < final.size(); ++i) {
        x1[i] ^= final[i];
        x2[i] ^= final[i];
    }
    Buffer key = hashOf(nettle_sha1, {x1});
    const Buffer second = hashOf(nettle_sha1, {x2});
    key.insert(key.end(), second.begin(), second.end());
    // The two hashes make 40 bytes. A 16-byte key comes from the first alone, a 24-byte key takes
    // 20 + 4 and a 32-byte key 20 + 12.
    key.resize(keyBytes);
    return key;
}

// The AES counterpart of Rc4Cipher, with the same ownership of the base hash and a key for each
// page. Blocks are not chained, so the page number enters only through the key.
class AesEcbCipher final : public PageCipher {
public:
    AesEcbCipher(Buffer baseHash, std::size_t keyBytes, std::uint32_t databaseKey)
        : baseHash_(std::move(baseHash)), keyBytes_(keyBytes), databaseKey_(databaseKey) {}
    ~AesEcbCipher() override { wipe(baseHash_); }

    void decrypt(std::span<std::uint8_t> page, std::uint32_t pageNumber) const override {
        Buffer key = aesKey(baseHash_, blockKey(databaseKey_, pageNumber), keyBytes_);
        // The temporary Aes wipes its expanded keys at the end of this statement; the raw key is
        // wiped separately below.
        Aes(key).ecbDecrypt(page);
        wipe(key);
    }
    void encrypt(std::span<std::uint8_t> page, std::uint32_t pageNumber) const override {
        Buffer key = aesKey(baseHash_, blockKey(databaseKey_, pageNumber), keyBytes_);
        Aes(key).ecbEncrypt(page);
        wipe(key);
    }

private:
    Buffer baseHash_;
    std::size_t keyBytes_;
    std::uint32_t databaseKey_;
};

// Looks at the flags that follow the version, not at the copy inside the header, and needs at
// least 8 bytes of info. An empty result means that reading may go on; an AES algorithm id without
// the AES flag passes here and becomes the non-standard provider's case.
std::optional<Opened> unsupportedVariant(View info) {
    const std::uint32_t flags = u32(info, 4);
    if ((flags & kFlagCryptoApi) == 0)
        return failed(Status::Unsupported, "encryption without the CryptoAPI flag");
    if ((flags & kFlagAes) != 0)
        return failed(Status::Unsupported, "standard AES encryption");
    return std::nullopt;
}

} // namespace

// Runs the same checks as openCryptoApi but needs no password; the reason for a refusal becomes
// the description's text.
Description describeCryptoApi(View info) {
    if (info.size() < 8)
        return {Scheme::Unknown, "encryption header shorter than its fields"};
    if (auto refused = unsupportedVariant(info))
        return {(u32(info, 4) & kFlagAes) != 0 ? Scheme::StandardAes : Scheme::Unknown, refused->detail};
    Header h;
    if (Opened read = readHeader(info, h); read.status != Status::Ok)
        return {Scheme::Unknown, read.detail};
    if (h.cipher == Cipher::Rc4)
        return {Scheme::Rc4CryptoApi, "RC4 CryptoAPI, " + std::to_string(h.keyBits) + "-bit key"};
    return {Scheme::NonStandardAes,
            "AES-" + std::to_string(h.keyBits) + " by a non-standard provider (" + h.provider + ")"};
}

// Derives the base hash from the password, decrypts the verifier and its hash with it, and builds
// the page cipher only if the two agree.
Opened openCryptoApi(View info, std::uint32_t databaseKey, View password) {
    if (info.size() < 8)
        return failed(Status::Malformed, "encryption header shorter than its fields");
    if (auto refused = unsupportedVariant(info))
        return *refused;
    Header h;
    if (Opened read = readHeader(info, h); read.status != Status::Ok)
        return read;
    // The salt goes first, then the password's UTF-16LE bytes; swapping them gives another hash
    // and no password would match.
    Buffer baseHash = hashOf(nettle_sha1, {h.salt, password});
    const std::size_t keyBytes = h.keyBits / 8;
    Buffer verifier = h.verifier;
    Buffer verifierHash = h.verifierHash;
    // The verifier is encrypted under block number 0 without the database key, which counts only
    // for pages.
    const Buffer block0 = littleEndian(0);
    if (h.cipher == Cipher::Rc4) {
        // One stream over the verifier and then its hash.
        Buffer both = verifier;
        both.insert(both.end(), verifierHash.begin(), verifierHash.end());
        // The verifier uses bytes 0 to 15 of the key stream and its hash bytes 16 to 35. Two
        // separate calls would restart the stream and garble the hash.
        Rc4Cipher(baseHash, keyBytes, 0).crypt(both, block0);
        verifier.assign(both.begin(), both.begin() + kVerifierSize);
        verifierHash.assign(both.begin() + kVerifierSize, both.end());
    } else {
        Buffer key = aesKey(baseHash, block0, keyBytes);
        const Aes aes(key);
        aes.ecbDecrypt(verifier);
        aes.ecbDecrypt(verifierHash);
        wipe(key);
    }
    const Buffer expected = hashOf(nettle_sha1, {verifier});
    // Compares the 20 bytes of the SHA-1 only, so the 12 bytes that fill up the AES blocks are
    // ignored.
    if (!std::equal(expected.begin(), expected.end(), verifierHash.begin())) {
        wipe(baseHash);
        return failed(Status::WrongPassword, "the password does not open the file");
    }
    // The base hash moves into the cipher, which wipes it when its last user lets go.
    if (h.cipher == Cipher::Rc4)
        return Opened{Status::Ok, {}, std::make_shared<Rc4Cipher>(std::move(baseHash), keyBytes, databaseKey), {}};
    return Opened{Status::Ok, {}, std::make_shared<AesEcbCipher>(std::move(baseHash), keyBytes, databaseKey), {}};
}

} // namespace jet::office
