#pragma once

// The bytes a serial scanner sends, cut into scans: a line ends at CR or LF (scanners send
// either or both); empty lines are no scans. A line is taken whole or not at all: longer than
// maxLineBytes, holding NUL or another control character, or not valid UTF-8, it is refused
// up to its line end, never cut into a shorter barcode.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zolvek::scanner {

enum class Refusal { None, TooLong, ControlCharacter, NotUtf8 };

struct FedLines {
    QStringList scans;
    QList<Refusal> refusals; // one for each line refused
};

class ScanLines {
public:
    // Far beyond any one-dimensional barcode, and a 2D code of a few hundred characters.
    static constexpr qsizetype maxLineBytes = 1024;

    FedLines feed(QByteArrayView bytes);
    // The device went away: a line it had begun is dropped.
    void reset();

private:
    void endLine(FedLines& fed);

    QByteArray line_;
    Refusal refusal_ = Refusal::None; // the line being read is refused, for this reason
};

const char* refusalName(Refusal refusal);

} // namespace zolvek::scanner
