#pragma once

// Password encryption of Access 2007 and later files ([MS-OFFCRYPTO] 2.3.4-2.3.6): the Office
// encryption header that page 0 carries, the password check it allows, and the cipher for the
// pages. Every page but page 0 is encrypted on its own; its block number is the database key
// XORed with the page number.

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace jet::office {

// The schemes an encryption header can name.
enum class Scheme {
    Agile,        // version 4.4: XML descriptor, AES in CBC mode, iterated SHA-1/SHA-2
    Rc4CryptoApi, // versions 2.2, 3.2, 4.2 with the CryptoAPI flag, RC4
    // The same versions and flag, an AES algorithm id but no AES flag: Access with a
    // non-standard cryptographic provider (AES in ECB mode, the password hashed once).
    NonStandardAes,
    StandardAes, // the same with the AES flag (50 000 hash rounds); not decrypted
    Extensible,  // versions 3.3, 4.3: an external provider; not decrypted
    BinaryRc4,   // version 1.1, the older Office RC4; not decrypted
    Unknown,
};

// Decrypts (and, for the writer, encrypts) the pages of one file. Safe to use from several
// threads at once: every call keeps its state on the stack.
class PageCipher {
public:
    virtual ~PageCipher() = default;
    // page: a whole page (its size a multiple of 16), decrypted in place.
    virtual void decrypt(std::span<std::uint8_t> page, std::uint32_t pageNumber) const = 0;
    virtual void encrypt(std::span<std::uint8_t> page, std::uint32_t pageNumber) const = 0;
};

enum class Status {
    Ok,
    WrongPassword, // the header's password verifier rejects the password
    Cancelled,     // the caller asked the derivation to stop before it ended
    Unsupported,   // a scheme or an algorithm that is not decrypted
    Malformed,     // a header whose fields are out of range or inconsistent
};

struct Opened {
    Status status = Status::Malformed;
    std::string detail; // for a diagnosis; never holds the password or a key
    std::shared_ptr<const PageCipher> cipher;
    std::string description; // describe(info).text, kept with the cipher
};

// Names the scheme and its algorithms ("agile, AES-256, SHA512") without a password.
struct Description {
    Scheme scheme = Scheme::Unknown;
    std::string text;
};
Description describe(std::span<const std::uint8_t> info);

// Longest password the schemes hash (UTF-16 code units); longer ones are cut, as Access does.
constexpr std::size_t kMaxPasswordLength = 255;
// Limits on what a header may claim, so that a crafted one costs bounded time and memory.
// Access and our writer hash the password 100 000 times; [MS-OFFCRYPTO] allows 10 000 000, which
// costs some seconds of CPU at every open, past the look-up's bound on a slow PC. Ten times what
// Access writes leaves room for a file made by a later or stricter tool and keeps a derivation
// well inside the look-up's 5 seconds.
constexpr std::uint32_t kMaxSpinCount = 1'000'000;
constexpr std::size_t kMaxSaltSize = 64;

// Checks the password against the header's verifier and builds the page cipher.
// info: the bytes after the 16-bit length at 0x299 of page 0. A stop request ends the
// derivation within some thousand rounds (Status::Cancelled).
Opened open(std::span<const std::uint8_t> info, std::uint32_t databaseKey, std::u16string_view password,
            std::stop_token stop = {});

// The same, but the outcome of an earlier derivation for the same file identity, the same header
// bytes, the same database key and the same password comes from memory (agile encryption hashes
// the password 100 000 times): the cipher of a right password, or the refusal of a wrong one, so
// that a wrong password costs one derivation, not one at every open. identity empty: nothing is
// kept. A cancelled derivation is not kept; the password itself is not kept in clear.
Opened openCached(std::string_view identity, std::span<const std::uint8_t> info, std::uint32_t databaseKey,
                  std::u16string_view password, std::stop_token stop = {});
// Forgets every kept cipher.
void clearCache();

// A new agile encryption header for AES-256 with SHA-512 and 100 000 rounds (as Access 2010
// and later write it), with random salts and key, and the cipher for its pages.
struct NewEncryption {
    std::vector<std::uint8_t> info; // to store after the 16-bit length at 0x299
    std::shared_ptr<const PageCipher> cipher;
};
NewEncryption createAgile(std::u16string_view password, std::uint32_t databaseKey,
                          std::uint32_t spinCount = 100'000);

} // namespace jet::office
