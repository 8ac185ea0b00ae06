/*
 * Maps the file reader's failure kinds to the kinds that callers of the access layer handle; kinds
 * that share a case cannot be told apart afterwards.
 */
#include "databaseerror.h"

namespace platform {

DbError toDbError(jet::ErrorKind kind) {
    switch (kind) {
    case jet::ErrorKind::None:
        return DbError::None;
    case jet::ErrorKind::NotFound:
    case jet::ErrorKind::WrongPassword: // a wrong password must look like a missing file
        return DbError::FileNotFound;
    case jet::ErrorKind::NotAFile:
        return DbError::NotAFile;
    case jet::ErrorKind::AccessDenied:
        return DbError::AccessDenied;
    case jet::ErrorKind::NotJet:
        return DbError::NotJet4;
    case jet::ErrorKind::NewerFormat:
    case jet::ErrorKind::UnsupportedEncryption:
        return DbError::UnsupportedVersion;
    case jet::ErrorKind::Damaged:
    case jet::ErrorKind::Truncated:
        return DbError::Damaged;
    case jet::ErrorKind::NoSuchTable:
        return DbError::NoSuchTable;
    case jet::ErrorKind::NoSuchColumn:
        return DbError::NoSuchColumn;
    // A kind without a case of its own surfaces as an I/O failure, so it is not taken for success.
    default:
        return DbError::Io;
    }
}

} // namespace platform
