#pragma once

// File slot 1: the one list file that ReadList or WriteList has open, from its open step to its
// close step. The slot is closed on every way out of an operation, so a failed call never keeps
// it from the next one. Failures are kept as the system's error number (errno).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ayarlarkayit {

class ListFileSlot {
public:
    ListFileSlot() = default;
    ~ListFileSlot();
    ListFileSlot(const ListFileSlot&) = delete;
    ListFileSlot& operator=(const ListFileSlot&) = delete;

    bool openForReading(const QString& path);
    // Creates the file, or empties the one that is there.
    bool openForWriting(const QString& path);
    // The whole content, from the start to the end of the file.
    bool readAll(QByteArray& bytes);
    bool write(QByteArrayView bytes);
    bool close();

    // errno of the call that failed.
    int error() const { return error_; }

private:
    bool open(const QString& path, int flags);
    bool fail();

    int fd_ = -1;
    int error_ = 0;
};

} // namespace ayarlarkayit
