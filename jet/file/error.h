#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace jet {

// What went wrong, as a value. Nothing in jet/ throws across its interface.
enum class ErrorKind {
    None,
    NotFound, // no such file
    NotAFile, // a folder or a device
    AccessDenied,
    Io,            // the operating system failed a read
    NotJet,        // not a Jet database at all
    NewerFormat,   // a version byte the reader does not know (or a signature of the other family)
    Damaged,       // see Error::page
    Truncated,     // the file ends inside its first page: a copy cut short
    WrongPassword, // the database password given is not the file's
    NoSuchTable,
    NoSuchColumn,
    WrongColumnType, // a look-up on a column of another type, or a value that does not fit it
    Cancelled,       // the caller asked the read to stop
    // An .accdb file encrypted with a scheme the reader does not decrypt (extensible
    // encryption, the older Office RC4, standard AES); the detail names it.
    UnsupportedEncryption,
};

struct Error {
    ErrorKind kind = ErrorKind::None;
    std::uint32_t page = 0; // for Damaged: the page at fault
    std::string detail;     // for people reading a diagnosis; never holds a password

    explicit operator bool() const { return kind != ErrorKind::None; }
};

inline Error damaged(std::uint32_t page, std::string detail) {
    return Error{ErrorKind::Damaged, page, std::move(detail)};
}

const char* errorKindName(ErrorKind kind);

} // namespace jet
