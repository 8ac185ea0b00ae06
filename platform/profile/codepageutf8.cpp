/*
 * Walks bytes one UTF-8 sequence at a time. sequenceLength does the checking; isValidUtf8 needs it
 * to succeed up to the end, while utf8PrefixLength stops at the first sequence that is broken or
 * doesn't fit.
 */
#include "codepage.h"

namespace platform {

namespace {

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Length of the valid sequence starting at i, or 0 when it is not one.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // Only the second byte's range depends on the lead: E0 9F is refused because 9F is below A0,
    // while E2 82 AC passes with length 3.
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // C0 and C1 could only start overlong forms, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end.
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (!isContinuation(at(i + k)))
            return 0;
    }
    return length;
}

} // namespace

bool isValidUtf8(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = sequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

qsizetype utf8PrefixLength(QByteArrayView bytes, qsizetype maxBytes) {
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype length = sequenceLength(bytes, end);
        // With 61 C3 A9 and maxBytes 2, the first byte fits but 1 + 2 exceeds 2, so the result is
        // 1.
        if (length == 0 || end + length > maxBytes)
            break;
        end += length;
    }
    return end;
}

} // namespace platform
