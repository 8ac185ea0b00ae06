// Agile encryption ([MS-OFFCRYPTO] 2.3.4.10-2.3.4.13): an XML descriptor names the algorithms
// and holds the salts and the encrypted verifier and key; the password, hashed spinCount times,
// opens them; the pages are AES-CBC under the key the descriptor holds.

#include "office_schemes.h"

#include <expat.h>
#include <nettle/base64.h>

#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace jet::office {

namespace {

// keyFor hashes one of these after the iterated password hash, so each of the three encrypted
// values has a key of its own. openAgile and createAgile must pair the same constant with the same
// value.
constexpr std::uint8_t kVerifierInputBlock[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr std::uint8_t kVerifierValueBlock[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr std::uint8_t kKeyValueBlock[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
constexpr std::size_t kVersionSize = 4;
constexpr std::uint32_t kReserved = 0x40; // after the version
// Four bytes of version and four of the reserved field come first.
constexpr std::size_t kXmlStart = 8;
constexpr std::size_t kBlockSize = 16; // AES

// Element names as expat reports them with namespaces: URI, separator, local name.
constexpr char kSeparator = '|';
// The '|' in these names must stay the same as kSeparator, or no element would match.
constexpr std::string_view kKeyData = "http://schemas.microsoft.com/office/2006/encryption|keyData";
constexpr std::string_view kEncryption = "http://schemas.microsoft.com/office/2006/encryption|encryption";
constexpr std::string_view kPasswordKey =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/password|encryptedKey";

using Attributes = std::map<std::string, std::string, std::less<>>;

// The counts let readDescriptor insist on exactly one of each element; the attributes are those of
// the first one met.
struct Parsed {
    int root = 0;
    int keyData = 0;
    int passwordKey = 0;
    bool doctype = false;
    Attributes keyDataAttributes;
    Attributes passwordAttributes;
};

// Names are compared with their namespace, so the prefix a file chooses does not matter. The
// counts go up inside the conditions: a second keyData is counted but its attributes are dropped.
void XMLCALL startElement(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto& parsed = *static_cast<Parsed*>(user);
    Attributes* into = nullptr;
    if (name == kEncryption)
        ++parsed.root;
    else if (name == kKeyData && ++parsed.keyData == 1)
        into = &parsed.keyDataAttributes;
    else if (name == kPasswordKey && ++parsed.passwordKey == 1)
        into = &parsed.passwordAttributes;
    if (!into)
        return;
    // expat passes names and values in turn, ended by a null. Attributes without a prefix come
    // with their bare names, which is how the readers below look them up.
    for (std::size_t i = 0; attributes[i] && attributes[i + 1]; i += 2)
        into->emplace(attributes[i], attributes[i + 1]);
}

void XMLCALL startDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // A descriptor has no document type; one could declare entities that expand without end.
    static_cast<Parsed*>(user)->doctype = true;
}

std::optional<Parsed> parseXml(View xml) {
    Parsed parsed;
    XML_Parser parser = XML_ParserCreateNS(nullptr, kSeparator);
    if (!parser)
        return std::nullopt;
    XML_SetUserData(parser, &parsed);
    XML_SetStartElementHandler(parser, startElement);
    XML_SetStartDoctypeDeclHandler(parser, startDoctype);
    // Access ends the descriptor with its closing tag; bytes after it (padding) are not XML.
    std::size_t length = xml.size();
    static constexpr std::string_view kClose = "</encryption>";
    // Searches backwards for the last closing tag, with at one past the tag's end: if the tag ends
    // at offset 900 of 1000 bytes, 900 are parsed. Without such a tag the whole input goes to
    // expat.
    for (std::size_t at = xml.size(); at >= kClose.size(); --at) {
        if (std::memcmp(xml.data() + at - kClose.size(), kClose.data(), kClose.size()) == 0) {
            length = at;
            break;
        }
    }
    // The final 1 says that no more input follows, so an element left open is an error.
    const bool ok = XML_Parse(parser, reinterpret_cast<const char*>(xml.data()), static_cast<int>(length), 1) ==
                    XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!ok || parsed.doctype)
        return std::nullopt;
    return parsed;
}

// The whole text must be a decimal number that fits 32 bits: "16" gives 16, while "16 ", "-1", an
// empty text and 4294967296 give nullopt.
std::optional<std::uint32_t> number(const Attributes& a, std::string_view name) {
    const auto it = a.find(name);
    if (it == a.end())
        return std::nullopt;
    std::uint32_t value = 0;
    const char* end = it->second.data() + it->second.size();
    const auto [ptr, ec] = std::from_chars(it->second.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// A missing attribute reads as an empty text, which then fails the comparison with the name
// required.
std::string text(const Attributes& a, std::string_view name) {
    const auto it = a.find(name);
    return it == a.end() ? std::string() : it->second;
}

// The buffer starts at the upper bound for the text's length and is cut to what was decoded: 24
// characters holding a 16-byte salt end as 16 bytes. The final call rejects text that stops in the
// middle of a group.
std::optional<Buffer> base64(const Attributes& a, std::string_view name) {
    const auto it = a.find(name);
    if (it == a.end())
        return std::nullopt;
    const std::string& in = it->second;
    Buffer out(BASE64_DECODE_LENGTH(in.size()));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), in.size(), in.data()) || !base64_decode_final(&ctx))
        return std::nullopt;
    out.resize(length);
    return out;
}

// What keyData and the password key encryptor share.
struct Algorithms {
    // Not owned. AgileCipher keeps this pointer after the Algorithms is gone, so it must point to
    // a hash with static storage, as nettle_sha512 is.
    const nettle_hash* hash = nullptr;
    std::string hashName;
    std::size_t keyBytes = 0;
    Buffer salt;
};

// Checks the fields both elements carry; an empty string when they hold.
std::string readAlgorithms(const Attributes& a, Algorithms& out, Status& status) {
    // Set ahead of the checks it belongs to: an algorithm not handled here is Unsupported, a field
    // that contradicts the algorithm is Malformed. After success it still says Malformed, so
    // callers must go by the returned text.
    status = Status::Unsupported;
    if (text(a, "cipherAlgorithm") != "AES")
        return "cipher " + text(a, "cipherAlgorithm") + " (only AES is decrypted)";
    if (text(a, "cipherChaining") != "ChainingModeCBC")
        return "chaining " + text(a, "cipherChaining") + " (only CBC is decrypted)";
    out.hashName = text(a, "hashAlgorithm");
    out.hash = hashNamed(out.hashName);
    if (!out.hash)
        return "hash " + out.hashName + " (SHA1, SHA256, SHA384 and SHA512 are decrypted)";
    status = Status::Malformed;
    const auto keyBits = number(a, "keyBits");
    if (!keyBits || (*keyBits != 128 && *keyBits != 192 && *keyBits != 256))
        return "key size not one of AES's";
    out.keyBytes = *keyBits / 8;
    // A missing number is nullopt, which compares unequal to any value, so absence is refused here
    // and for hashSize too.
    if (number(a, "blockSize") != kBlockSize)
        return "block size not AES's";
    if (number(a, "hashSize") != out.hash->digest_size)
        return "hash size not the hash's";
    const auto saltSize = number(a, "saltSize");
    auto salt = base64(a, "saltValue");
    // The declared size and the decoded salt must agree, and the range is checked on the declared
    // one.
    if (!saltSize || *saltSize == 0 || *saltSize > kMaxSaltSize || !salt || salt->size() != *saltSize)
        return "salt size out of range or not the salt's";
    out.salt = std::move(*salt);
    return {};
}

// The two sets may differ in hash, salt and key size. data.keyBytes is the length of the page key
// inside keyValue, while password.keyBytes is the length of the keys that decrypt the three
// buffers.
struct Descriptor {
    Algorithms data;     // keyData: the pages
    Algorithms password; // the password key encryptor
    std::uint32_t spinCount = 0;
    Buffer verifierInput, verifierValue, keyValue; // encrypted
};

// Fills d step by step, so its contents count only when the result is Ok.
Opened readDescriptor(View info, Descriptor& d) {
    if (info.size() < kXmlStart || info[0] != 4 || info[1] != 0 || info[2] != 4 || info[3] != 0)
        return failed(Status::Malformed, "not an agile encryption header");
    // Little-endian: 40 00 00 00 gives 0x40. The top byte is widened to unsigned first so that its
    // shift cannot reach the sign bit of an int.
    const std::uint32_t reserved = info[4] | info[5] << 8 | info[6] << 16 | std::uint32_t(info[7]) << 24;
    if (reserved != kReserved)
        return failed(Status::Malformed, "agile encryption header with an unexpected reserved field");
    const auto parsed = parseXml(info.subspan(kXmlStart));
    if (!parsed || parsed->root != 1)
        return failed(Status::Malformed, "agile encryption descriptor is not well-formed XML");
    // Only password encryptors are counted, so one of another kind beside the password's does not
    // stop the file from opening.
    if (parsed->keyData != 1 || parsed->passwordKey != 1)
        return failed(Status::Unsupported, "agile encryption without exactly one password key encryptor");
    Status status;
    if (std::string why = readAlgorithms(parsed->keyDataAttributes, d.data, status); !why.empty())
        return failed(status, "agile encryption: " + why);
    const Attributes& p = parsed->passwordAttributes;
    if (std::string why = readAlgorithms(p, d.password, status); !why.empty())
        return failed(status, "agile encryption: " + why);
    const auto spin = number(p, "spinCount");
    // The count comes from the file and sets how long iteratedHash runs, hence the limit before
    // any hashing starts.
    if (!spin || *spin > kMaxSpinCount)
        return failed(Status::Malformed, "agile encryption: spin count missing or above " +
                                             std::to_string(kMaxSpinCount) + " (Access writes 100000)");
    d.spinCount = *spin;
    auto input = base64(p, "encryptedVerifierHashInput");
    auto value = base64(p, "encryptedVerifierHashValue");
    auto key = base64(p, "encryptedKeyValue");
    // Each value must be whole AES blocks, at least as long as its plain content and at most 256
    // bytes. A 20-byte SHA1 digest thus needs 32 bytes. openAgile relies on the lower bound: its
    // resizes only ever shorten, and its comparison stays inside the decrypted value.
    const auto fits = [](const std::optional<Buffer>& b, std::size_t least) {
        return b && b->size() >= least && b->size() % kBlockSize == 0 && b->size() <= 4 * 64;
    };
    if (!fits(input, d.password.salt.size()) || !fits(value, d.password.hash->digest_size) ||
        !fits(key, d.data.keyBytes))
        return failed(Status::Malformed, "agile encryption: encrypted verifier or key of a wrong size");
    d.verifierInput = std::move(*input);
    d.verifierValue = std::move(*value);
    d.keyValue = std::move(*key);
    return Opened{Status::Ok, {}, nullptr, {}};
}

// Rounds between two looks at the stop request: some milliseconds of hashing.
constexpr std::uint32_t kRoundsBetweenStopChecks = 4096;

// The password hashed with the salt, then spinCount times with the round number
// ([MS-OFFCRYPTO] 2.3.4.11); the block constants then make the three keys from it. Empty when
// stopped.
Buffer iteratedHash(const Algorithms& a, std::uint32_t spinCount, View password, std::stop_token stop = {}) {
    // The two arrays below must be large enough for the context and the digest of each hash that
    // hashNamed can return.
    const nettle_hash& h = *a.hash;
    alignas(16) std::uint8_t context[512];
    std::uint8_t digest[64];
    h.init(context);
    h.update(context, a.salt.size(), a.salt.data());
    h.update(context, password.size(), password.data());
    h.digest(context, h.digest_size, digest);
    for (std::uint32_t i = 0; i < spinCount; ++i) {
        // Round 0 is checked as well, so a stop requested beforehand ends the work before the
        // first round. An empty result cannot be mistaken for a hash, as a digest has at least one
        // byte.
        if (i % kRoundsBetweenStopChecks == 0 && stop.stop_requested()) {
            wipe(digest);
            wipe(context);
            return {};
        }
        // The round number goes in as four little-endian bytes ahead of the previous digest: round
        // 258 is 02 01 00 00.
        const std::uint8_t round[4] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                       static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 24)};
        h.init(context);
        h.update(context, 4, round);
        h.update(context, h.digest_size, digest);
        h.digest(context, h.digest_size, digest);
    }
    Buffer out(digest, digest + h.digest_size);
    wipe(digest);
    wipe(context);
    return out;
}

// A digest need not have the key's length: SHA512 gives 64 bytes and SHA1 gives 20 where AES-256
// takes 32. fixLength brings it to keyBytes, with 0x36 as the filler.
Buffer keyFor(const Algorithms& a, View iterated, View block) {
    return fixLength(hashOf(*a.hash, {iterated, block}), a.keyBytes, 0x36);
}

// Works on a copy, in place, so data must be whole 16-byte blocks. The salt itself is the
// initialization vector here, the same for all three values; pages get a hashed one from
// AgileCipher::iv.
Buffer cbc(const Algorithms& a, View key, View data, bool encrypt) {
    Buffer out(data.begin(), data.end());
    const Aes aes(key);
    const Buffer iv = fixLength(a.salt, kBlockSize, 0x36);
    if (encrypt)
        aes.cbcEncrypt(iv, out);
    else
        aes.cbcDecrypt(iv, out);
    return out;
}

// Each page's initialization vector is computed from its number alone, so pages can be read and
// written in any order.
class AgileCipher final : public PageCipher {
public:
    // Copies the salt, so the Descriptor may go afterwards. Both callers wipe the key once the
    // cipher is made, so aes_ must not refer to it later.
    AgileCipher(const Algorithms& data, View key, std::uint32_t databaseKey)
        : hash_(data.hash), salt_(data.salt), aes_(key), databaseKey_(databaseKey) {}

    void decrypt(std::span<std::uint8_t> page, std::uint32_t pageNumber) const override {
        aes_.cbcDecrypt(iv(pageNumber), page);
    }
    void encrypt(std::span<std::uint8_t> page, std::uint32_t pageNumber) const override {
        aes_.cbcEncrypt(iv(pageNumber), page);
    }

private:
    // [MS-OFFCRYPTO] 2.3.4.12: the hash of the key data's salt and the block number.
    Buffer iv(std::uint32_t pageNumber) const {
        // Encrypting and decrypting must derive the same vector, which is why both go through
        // here.
        return fixLength(hashOf(*hash_, {salt_, blockKey(databaseKey_, pageNumber)}), kBlockSize, 0x36);
    }

    const nettle_hash* hash_;
    Buffer salt_;
    Aes aes_;
    // Enters only the vectors, not the password check. With a wrong value the password would still
    // be accepted, but the first 16 bytes of each page would decrypt wrongly.
    std::uint32_t databaseKey_;
};

std::string aesName(std::size_t keyBytes) {
    return "AES-" + std::to_string(keyBytes * 8);
}

// The length macro counts the padding but no terminator: 16 bytes become 24 characters, 64 become
// 88.
std::string encode64(View bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), bytes.data());
    return out;
}

} // namespace

// Needs no password. A descriptor that cannot be used is still reported as Agile, with the reason
// in the text.
Description describeAgile(View info) {
    Descriptor d;
    const Opened read = readDescriptor(info, d);
    if (read.status != Status::Ok)
        return {Scheme::Agile, "agile encryption (" + read.detail + ")"};
    return {Scheme::Agile, "agile encryption, " + aesName(d.data.keyBytes) + ", " + d.data.hashName};
}

// Checks the password before touching the page key: the decrypted verifier input, hashed, must
// equal the decrypted verifier value. Only then is keyValue decrypted and a cipher made.
Opened openAgile(View info, std::uint32_t databaseKey, View password, std::stop_token stop) {
    Descriptor d;
    if (Opened read = readDescriptor(info, d); read.status != Status::Ok)
        return read;
    Buffer iterated = iteratedHash(d.password, d.spinCount, password, stop);
    // Must come before the keys are made, or a stopped derivation would be reported as a wrong
    // password.
    if (iterated.empty())
        return failed(Status::Cancelled, "the password's derivation was stopped");

    Buffer key = keyFor(d.password, iterated, kVerifierInputBlock);
    Buffer input = cbc(d.password, key, d.verifierInput, false);
    // The verifier is as long as the salt, and what follows it is block padding that must stay out
    // of the hash: a 20-byte salt means 32 bytes stored, of which 20 are hashed.
    input.resize(d.password.salt.size());
    key = keyFor(d.password, iterated, kVerifierValueBlock);
    const Buffer value = cbc(d.password, key, d.verifierValue, false);
    const Buffer expected = hashOf(*d.password.hash, {input});
    // Only the digest's length is compared, which leaves out padding in value: 20 of 32 bytes for
    // SHA1.
    const bool right = std::equal(expected.begin(), expected.end(), value.begin());

    Opened out{Status::WrongPassword, "the password does not open the file", nullptr, {}};
    if (right) {
        key = keyFor(d.password, iterated, kKeyValueBlock);
        Buffer pageKey = cbc(d.password, key, d.keyValue, false);
        // A 24-byte key is stored in 32 bytes; left uncut, it would be taken for an AES-256 key.
        pageKey.resize(d.data.keyBytes);
        out = Opened{Status::Ok, {}, std::make_shared<AgileCipher>(d.data, pageKey, databaseKey), {}};
        wipe(pageKey);
    }
    // Reached with a right and a wrong password alike, since both leave derived secrets in these
    // buffers.
    wipe(iterated);
    wipe(key);
    wipe(input);
    return out;
}

// Does the reverse of openAgile with fresh random salts, page key and verifier, and returns an
// empty result when random bytes cannot be had. spinCount must not exceed kMaxSpinCount, or
// readDescriptor would refuse the descriptor written here. No stop token is passed, so the
// derivation runs to its end.
NewEncryption createAgile(std::u16string_view password, std::uint32_t databaseKey, std::uint32_t spinCount) {
    // The hash, key size and salt size in these two must match the attributes spelled out in
    // common below, which are fixed text.
    Algorithms data{&nettle_sha512, "SHA512", 32, Buffer(16)};
    Algorithms pass{&nettle_sha512, "SHA512", 32, Buffer(16)};
    // The verifier has the salt's length because openAgile cuts it to that. At 16, 64 and 32
    // bytes, the verifier, its hash and the page key are whole AES blocks and need no padding.
    Buffer pageKey(32), verifier(16);
    if (!randomBytes(data.salt) || !randomBytes(pass.salt) || !randomBytes(pageKey) || !randomBytes(verifier))
        return {};
    const Buffer pw = passwordBytes(password);
    Buffer iterated = iteratedHash(pass, spinCount, pw);
    const Buffer input = cbc(pass, keyFor(pass, iterated, kVerifierInputBlock), verifier, true);
    const Buffer value = cbc(pass, keyFor(pass, iterated, kVerifierValueBlock), hashOf(nettle_sha512, {verifier}), true);
    const Buffer key = cbc(pass, keyFor(pass, iterated, kKeyValueBlock), pageKey, true);
    wipe(iterated);

    // The descriptor as Access 2010 and later write it.
    const std::string common = R"( saltSize="16" blockSize="16" keyBits="256" hashSize="64" )"
                               R"(cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" )";
    // common begins and ends with a space, so it can stand between other attributes in both
    // elements. Base64 has no character that XML would need escaped. The closing tag has no
    // prefix, as parseXml searches for it in that form.
    const std::string xml =
        std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "\r\n" +
        R"(<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" )"
        R"(xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password" )"
        R"(xmlns:c="http://schemas.microsoft.com/office/2006/keyEncryptor/certificate">)"
        "<keyData" + common + R"(saltValue=")" + encode64(data.salt) + R"("/>)" +
        R"(<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">)"
        R"(<p:encryptedKey spinCount=")" + std::to_string(spinCount) + R"(")" + common + R"(saltValue=")" +
        encode64(pass.salt) + R"(" encryptedVerifierHashInput=")" + encode64(input) +
        R"(" encryptedVerifierHashValue=")" + encode64(value) + R"(" encryptedKeyValue=")" + encode64(key) +
        R"("/></keyEncryptor></keyEncryptors></encryption>)";
    NewEncryption out;
    // The eight bytes readDescriptor checks before the XML: the version, then kReserved in
    // little-endian order, whose value fits the first byte.
    out.info = {4, 0, 4, 0, static_cast<std::uint8_t>(kReserved), 0, 0, 0};
    out.info.insert(out.info.end(), xml.begin(), xml.end());
    // Built from the same page key that was just encrypted into the descriptor, so the caller can
    // write pages without deriving the password again.
    out.cipher = std::make_shared<AgileCipher>(data, pageKey, databaseKey);
    wipe(pageKey);
    return out;
}

} // namespace jet::office
