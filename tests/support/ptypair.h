#pragma once

// A pseudo-terminal pair standing in for a serial scanner: the test writes what the scanner
// would send into the master side; the program opens the slave side as its device. Closing the
// master is the scanner being unplugged.

#include <QByteArrayView>
#include <QString>

namespace zolvek::testsupport {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isOpen() const { return master_ >= 0; }
    QString devicePath() const { return slave_; } // /dev/pts/N
    // All the bytes, or false. While the terminal's buffer is full, the event loop runs, so
    // that a reader in this thread takes what is waiting.
    bool send(QByteArrayView bytes);
    void unplug();

private:
    int master_ = -1;
    QString slave_;
};

// Points link (a name such as /dev/serial/by-id/... gives) at target, replacing what it named.
bool pointLink(const QString& link, const QString& target);

} // namespace zolvek::testsupport
