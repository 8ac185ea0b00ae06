/*
 * Converts page 0 of a database between its stored bytes and a Header. Decoding checks the
 * signature and version on the raw page, unmasks a private copy, and reads the fields from that
 * copy; an Office encryption header is taken from the raw page instead. Encoding works in the
 * opposite order: fields are written in clear and the mask goes on last. Where the password is
 * masked with the creation date, the date has to be read first.
 */
#include "header.h"

#include "jet/crypt/rc4.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace jet {

namespace {

constexpr std::uint8_t kMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
constexpr char kMagic[] = "Standard Jet DB";
// Access 2007 and later (.accdb) write their own signature in the same place.
constexpr char kAceMagic[] = "Standard ACE DB";
// signatureIs() accepts only 16-element arrays, and encodeHeader() copies sizeof kMagic - 1 bytes
// whichever signature it writes, so both must stay equally long.
static_assert(sizeof kMagic == sizeof kAceMagic);
constexpr std::size_t kMagicOffset = 4;

// Compares 15 characters without the terminating NUL, so at least 4 + 15 = 19 bytes are needed; a
// shorter page simply does not match.
bool signatureIs(Bytes page0, const char (&magic)[16]) {
    return page0.size() >= kMagicOffset + sizeof magic - 1 &&
           std::memcmp(page0.data() + kMagicOffset, magic, sizeof magic - 1) == 0;
}

// The mask is the whole day number in little-endian order: 36526.5 becomes 36526, or 0x8EAE,
// giving AE 8E 00 00.
std::array<std::uint8_t, 4> passwordMask(double creationDate) {
    // The date truncated to a 32-bit integer; out-of-range dates (damaged headers) give 0.
    std::int32_t whole = 0;
    // Casting a double that does not fit the integer is undefined behaviour, hence the range test
    // before the cast.
    if (std::isfinite(creationDate) && creationDate > -2147483648.0 && creationDate < 2147483648.0)
        whole = static_cast<std::int32_t>(creationDate);
    const auto u = static_cast<std::uint32_t>(whole);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

} // namespace

// A page too short for the whole masked area is left untouched, without an error. Each call starts
// a new Rc4, because applying the mask twice restores the bytes only if both passes use the
// keystream from its beginning.
void applyHeaderMask(std::span<std::uint8_t> page0) {
    if (page0.size() < kHeaderMaskOffset + kHeaderMaskLength)
        return;
    Rc4 rc4(kMaskKey);
    rc4.apply(page0.subspan(kHeaderMaskOffset, kHeaderMaskLength));
}

std::variant<Header, Error> decodeHeader(Bytes page0) {
    const bool ace = signatureIs(page0, kAceMagic);
    if (page0.empty() || page0[0] != 0x00 || !(ace || signatureIs(page0, kMagic)))
        return Error{ErrorKind::NotJet, 0, "no Jet database signature"};
    if (page0.size() < kHeaderMaskOffset + kHeaderMaskLength)
        return Error{ErrorKind::Truncated, 0, "the file ends inside its first page"};

    Header h;
    h.version = page0[kVersionOffset];
    const Format* format = formatOf(h.version);
    // The version byte chooses the layout; the signature must belong to the same family.
    if (!format || std::strcmp(format->signature, ace ? kAceMagic : kMagic) != 0)
        return Error{ErrorKind::NewerFormat, 0,
                     (ace ? "Access 2007 or later database (.accdb) of version " : "Jet database of version ") +
                         std::to_string(h.version)};
    const auto& layout = format->header;

    // The caller's page is read-only, so unmasking happens in a copy that ends where the longest
    // mask ends. layout.maskLength may be shorter; bytes after it stay as stored.
    std::vector<std::uint8_t> clear(page0.begin(), page0.begin() + kHeaderMaskOffset + kHeaderMaskLength);
    Rc4 rc4(kMaskKey);
    rc4.apply(std::span(clear).subspan(kHeaderMaskOffset, layout.maskLength));
    const Bytes b(clear);
    h.codePage = *readLE<std::uint16_t>(b, kCodePageOffset);
    h.databaseKey = *readLE<std::uint32_t>(b, kDatabaseKeyOffset);
    h.sortOrder = *readUnsigned(b, layout.sortOrderOffset, layout.sortOrderSize);

    if (format->pageEncoding == Format::PageEncoding::Office) {
        // The password area holds nothing to check; an encrypted file carries its scheme.
        if (h.databaseKey == 0)
            return h;
        // Read from page0, since the copy stops at the end of the masked area. Limiting the length
        // to pageSize - start keeps the assign() below inside the first page.
        const auto length = readLE<std::uint16_t>(page0, kOfficeEncryptionOffset);
        const std::size_t start = kOfficeEncryptionOffset + 2;
        if (!length || page0.size() < format->pageSize)
            return Error{ErrorKind::Truncated, 0, "the file ends inside its first page"};
        if (*length > format->pageSize - start)
            return damaged(0, "encryption header longer than its page");
        h.encryptionInfo.assign(page0.begin() + start, page0.begin() + start + *length);
        return h;
    }
    if (h.databaseKey != 0)
        h.encryption = "RC4";

    std::vector<std::uint8_t> pw(b.begin() + kPasswordOffset,
                                 b.begin() + kPasswordOffset + layout.passwordLength);
    if (layout.passwordDateMask) {
        h.creationDate = *readLE<double>(b, kCreationDateOffset);
        const auto mask = passwordMask(h.creationDate);
        // The four mask bytes repeat over the password area, so byte 5 uses mask[1].
        for (std::size_t i = 0; i < pw.size(); ++i)
            pw[i] ^= mask[i % 4];
    }
    if (format->singleByteText) {
        // One byte a character in the database's code page, up to the first 00.
        const auto end = std::find(pw.begin(), pw.end(), std::uint8_t(0));
        h.password =
            decodeText(Bytes(pw.data(), std::size_t(end - pw.begin())), textEncoding(*format, h.codePage));
        return h;
    }
    // Two bytes make one little-endian UTF-16 unit: 41 00 gives 0x0041. A zero unit ends the
    // password; one that fills the area needs no terminator.
    for (std::size_t i = 0; i + 1 < pw.size(); i += 2) {
        const auto unit = static_cast<char16_t>(pw[i] | pw[i + 1] << 8);
        if (unit == 0)
            break;
        h.password.push_back(unit);
    }
    return h;
}

// The masked area must arrive in clear: bytes not written here are masked along with the fields,
// so a page already masked would come out with those bytes unmasked.
void encodeHeader(std::span<std::uint8_t> page0, const Header& header) {
    if (page0.size() < kHeaderMaskOffset + kHeaderMaskLength)
        return;
    page0[0] = 0x00;
    const Format* format = formatOf(header.version);
    std::memcpy(page0.data() + kMagicOffset, format ? format->signature : kMagic, sizeof kMagic - 1);
    page0[kVersionOffset] = header.version;
    writeLE<std::uint16_t>(&page0[kCodePageOffset], header.codePage);
    writeLE<std::uint32_t>(&page0[kDatabaseKeyOffset], header.databaseKey);
    writeLE<std::uint32_t>(&page0[kSortOrderOffset], header.sortOrder);
    writeLE<double>(&page0[kCreationDateOffset], header.creationDate);

    const auto mask = passwordMask(header.creationDate);
    for (std::size_t i = 0; i < kPasswordLength; ++i) {
        std::uint8_t plain = 0;
        const std::size_t unit = i / 2;
        // Byte 5 is the high byte of unit 2. Past the end of the password the plain byte is 0,
        // which decodes as the terminator; units from kMaxPasswordLength on are dropped silently.
        if (unit < header.password.size() && unit < kMaxPasswordLength)
            plain = static_cast<std::uint8_t>(header.password[unit] >> (8 * (i % 2)));
        page0[kPasswordOffset + i] = static_cast<std::uint8_t>(plain ^ mask[i % 4]);
    }
    applyHeaderMask(page0);
}

bool passwordMatches(const Header& header, const std::u16string& given) {
    return header.password.empty() || header.password == given;
}

} // namespace jet
