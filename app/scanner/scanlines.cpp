/*
 * Collects bytes into a line and judges it at its end mark, yielding either a text or a refusal.
 * The unfinished line and its refusal last between calls to feed, so a barcode may arrive in
 * several pieces.
 */
#include "scanlines.h"

#include <QStringDecoder>

namespace zolvek::scanner {

FedLines ScanLines::feed(QByteArrayView bytes) {
    FedLines fed;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\r' || c == '\n') {
            // After CR LF the LF finds an empty line without a refusal, so the pair yields one
            // scan.
            endLine(fed);
            continue;
        }
        if (refusal_ != Refusal::None)
            continue;
        // Tab is refused here too, as is the group separator 0x1D.
        if (c < 0x20 || c == 0x7f) {
            refusal_ = Refusal::ControlCharacter;
            line_.clear();
        } else if (line_.size() >= maxLineBytes) {
            refusal_ = Refusal::TooLong;
            line_.clear();
        } else {
            line_.append(byte);
        }
    }
    return fed;
}

void ScanLines::endLine(FedLines& fed) {
    if (refusal_ != Refusal::None) {
        fed.refusals.append(refusal_);
    } else if (!line_.isEmpty()) {
        // Stateless makes a multi-byte character cut off by the line end an error instead of state
        // kept for more input.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder(line_);
        if (decoder.hasError())
            fed.refusals.append(Refusal::NotUtf8);
        else
            fed.scans.append(text);
    }
    reset();
}

void ScanLines::reset() {
    line_.clear();
    refusal_ = Refusal::None;
}

const char* refusalName(Refusal refusal) {
    switch (refusal) {
    case Refusal::None:
        return "none";
    case Refusal::TooLong:
        return "too-long";
    case Refusal::ControlCharacter:
        return "control-character";
    case Refusal::NotUtf8:
        return "not-utf-8";
    }
    return "unknown";
}

} // namespace zolvek::scanner
