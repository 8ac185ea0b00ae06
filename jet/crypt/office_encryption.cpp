/*
 * Reads the version at the start of an encryption header and passes the header to the functions of
 * the scheme it names, either to describe it or to open it with a password. openCached puts a
 * small memory, shared by the whole process, in front of open. It searches under a mutex, derives
 * with the mutex released after a miss, and locks again to store the outcome.
 */
#include "office_encryption.h"

#include "office_schemes.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <mutex>

namespace jet::office {

namespace {

// The version at the start of the encryption information: major, minor (16 bit each).
Scheme schemeOf(View info) {
    if (info.size() < 4)
        return Scheme::Unknown;
    // Both numbers are stored low byte first: 04 00 02 00 is version 4.2. Major 4 occurs in three
    // schemes, so the minor number decides between them.
    const unsigned major = info[0] | info[1] << 8;
    const unsigned minor = info[2] | info[3] << 8;
    if (major == 4 && minor == 4)
        return Scheme::Agile;
    if ((major == 3 || major == 4) && minor == 3)
        return Scheme::Extensible;
    if (major >= 2 && major <= 4 && minor == 2)
        return Scheme::Rc4CryptoApi; // or one of its AES variants: the header's flags say
    if (major == 1 && minor == 1)
        return Scheme::BinaryRc4;
    return Scheme::Unknown;
}

std::string versionText(View info) {
    if (info.size() < 4)
        return "no version";
    return "version " + std::to_string(info[0] | info[1] << 8) + "." + std::to_string(info[2] | info[3] << 8);
}

} // namespace

// For the CryptoAPI versions the result may name another scheme than schemeOf did, since the
// header's flags and algorithm are read only there.
Description describe(View info) {
    switch (schemeOf(info)) {
    case Scheme::Agile:
        return describeAgile(info);
    case Scheme::Rc4CryptoApi:
        return describeCryptoApi(info);
    case Scheme::Extensible:
        return {Scheme::Extensible, "extensible encryption (" + versionText(info) + ")"};
    case Scheme::BinaryRc4:
        return {Scheme::BinaryRc4, "Office binary RC4 encryption (version 1.1)"};
    default:
        return {Scheme::Unknown, "unknown encryption (" + versionText(info) + ")"};
    }
}

// The stop token reaches only the agile scheme; the CryptoAPI one hashes the password once and has
// nothing long to interrupt.
Opened open(View info, std::uint32_t databaseKey, std::u16string_view password, std::stop_token stop) {
    Buffer pw = passwordBytes(password);
    Opened out;
    switch (schemeOf(info)) {
    case Scheme::Agile:
        out = openAgile(info, databaseKey, pw, std::move(stop));
        break;
    case Scheme::Rc4CryptoApi:
        out = openCryptoApi(info, databaseKey, pw);
        break;
    case Scheme::Extensible:
        out = failed(Status::Unsupported, "extensible encryption (an external cryptographic provider)");
        break;
    case Scheme::BinaryRc4:
        out = failed(Status::Unsupported, "Office binary RC4 encryption (version 1.1)");
        break;
    default:
        out = failed(Status::Unsupported, "unknown encryption (" + versionText(info) + ")");
        break;
    }
    wipe(pw);
    // Set after every outcome, so a refused file can still be described.
    out.description = describe(info).text;
    return out;
}

namespace {

// One remembered outcome. The first four fields are the key and must all match; the last two are
// the answer.
struct Kept {
    std::string identity;
    Buffer info;
    std::uint32_t databaseKey = 0;
    Buffer passwordDigest; // SHA-512 of a random secret of this process and the password
    std::shared_ptr<const PageCipher> cipher; // null: the password is a wrong one
    std::string description;
};

// The mutex guards both the entries and the secret.
struct Cache {
    std::mutex mutex;
    std::vector<Kept> kept; // newest last
    Buffer secret;
};

Cache& cache() {
    static Cache c;
    return c;
}

constexpr std::size_t kKept = 8;

} // namespace

Opened openCached(std::string_view identity, View info, std::uint32_t databaseKey, std::u16string_view password,
                  std::stop_token stop) {
    if (identity.empty())
        return open(info, databaseKey, password, std::move(stop));
    Cache& c = cache();
    Buffer digest;
    {
        std::lock_guard lock(c.mutex);
        // Made at the first look-up and then kept, since a new secret would make the stored
        // digests useless. After a failure it is emptied again so that the next call retries.
        if (c.secret.empty()) {
            c.secret.resize(32);
            if (!randomBytes(c.secret)) {
                c.secret.clear();
                return open(info, databaseKey, password, std::move(stop));
            }
        }
        Buffer pw = passwordBytes(password);
        digest = hashOf(nettle_sha512, {c.secret, pw});
        wipe(pw);
        for (auto it = c.kept.begin(); it != c.kept.end(); ++it) {
            // The four-iterator form also compares the lengths, so a header that is merely the
            // start of another does not match.
            if (it->identity == identity && it->databaseKey == databaseKey && it->passwordDigest == digest &&
                std::equal(it->info.begin(), it->info.end(), info.begin(), info.end())) {
                // Copied out before the rotation, after which this position holds another entry.
                Opened hit = it->cipher ? Opened{Status::Ok, {}, it->cipher, it->description}
                                        : Opened{Status::WrongPassword, "the password does not open the file",
                                                 nullptr, it->description};
                // Moves the hit to the end: A, B, C with a hit on A becomes B, C, A.
                std::rotate(it, it + 1, c.kept.end());
                return hit;
            }
        }
    }
    // Derived outside the lock: another file's look-up need not wait for this one.
    Opened opened = open(info, databaseKey, password, std::move(stop));
    if (opened.status != Status::Ok && opened.status != Status::WrongPassword)
        return opened; // nothing derived to the end, or nothing to derive
    std::lock_guard lock(c.mutex);
    // Hits move to the end, so the front entry is the one unused for longest; a ninth entry pushes
    // it out.
    if (c.kept.size() >= kKept)
        c.kept.erase(c.kept.begin());
    c.kept.push_back(Kept{std::string(identity), Buffer(info.begin(), info.end()), databaseKey, digest, opened.cipher,
                          opened.description});
    return opened;
}

// Ciphers already handed out stay valid, as their holders share ownership. The secret stays too.
void clearCache() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.kept.clear();
}

} // namespace jet::office
