#pragma once

// Text values and names. Jet 4.0 stores plain UTF-16LE, or compressed Unicode (FF FE, then one
// byte a character with 00 bytes switching between one-byte and two-byte runs); Jet 3 stores one
// byte a character in the database's code page.

#include "bytes.h"
#include "code_page.h"
#include "format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// How a file stores text: without a code page, Jet 4.0's Unicode forms.
struct TextEncoding {
    const codepage::CodePage* codePage = nullptr;
};

// The encoding of a database: its format's way, in the code page its header names. A code page
// without a table here decodes bytes 0x80..0xFF as U+FFFD rather than as wrong letters.
TextEncoding textEncoding(const Format& format, std::uint16_t codePage);

std::u16string decodeText(Bytes stored, TextEncoding encoding = {});

// Whether the stored value equals folded (already passed through foldCase) ignoring letter
// case. Works on the stored bytes without building a string and stops at the first difference.
bool storedTextEquals(Bytes stored, std::u16string_view folded, TextEncoding encoding = {});

// Equality with one value, as a look-up tests it row after row. When the value holds no letters
// (barcodes are digits), it is encoded once both ways Jet stores text and compared byte for
// byte; only compressed values with two-byte runs need decoding.
class TextMatcher {
public:
    explicit TextMatcher(std::u16string_view value, TextEncoding encoding = {});
    // Inline for the byte-for-byte case, which a scan meets on every row.
    bool matches(Bytes stored) const {
        if (!caseless_)
            return matchesDecoded(stored);
        const bool compressed = stored.size() >= 2 && stored[0] == kCompressedTextMark[0] &&
                                stored[1] == kCompressedTextMark[1];
        if (encoding_.codePage || !compressed)
            return sameBytes(stored, plain_);
        if (!compressed_.empty() && sameBytes(stored, compressed_))
            return true;
        return matchesDecoded(stored);
    }

private:
    static std::uint64_t word(const std::uint8_t* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    static bool sameBytes(Bytes stored, const std::vector<std::uint8_t>& form) {
        const std::size_t n = form.size();
        if (stored.size() != n)
            return false;
        if (n >= 8 && n <= 64) {
            // Short values (a barcode's 13 or 26 bytes): 8-byte words, the last one overlapping,
            // instead of a call to memcmp.
            std::uint64_t diff = 0;
            for (std::size_t i = 0; i + 8 <= n; i += 8)
                diff |= word(stored.data() + i) ^ word(form.data() + i);
            diff |= word(stored.data() + n - 8) ^ word(form.data() + n - 8);
            return diff == 0;
        }
        return std::equal(stored.begin(), stored.end(), form.begin());
    }
    // The compressed value with a two-byte run, or a value with letters: compared decoded.
    bool matchesDecoded(Bytes stored) const;

    std::u16string folded_;
    TextEncoding encoding_;
    bool caseless_ = false;
    std::vector<std::uint8_t> plain_;      // UTF-16LE, or one byte a character in a code page
    std::vector<std::uint8_t> compressed_; // empty when a character needs two bytes
};

} // namespace jet
