#include "database.h"
#include "state.h"

#include "jet/file/header.h"
#include "jet/crypt/office_encryption.h"
#include "jet/file/page_source.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace jet {

namespace {

// What opening reads in one request: pages 0 to 3 of Jet 4.0 (0 to 7 of Jet 3), where the header,
// the catalog's usage map and definition, and in files zolvek-mkdb writes the table's definition
// lie. Over a network share each further request is a round trip.
constexpr std::size_t kOpeningRead = 4 * kPageSize;

// The head of the file opened last, kept under its change stamp: the window opens the file
// afresh at every scan, and over a share the head is a round trip and 16 KiB at the link's rate.
// Only the head is kept; every other page is read at each open.
class KeptHead {
public:
    bool take(const std::string& stamp, FileHead& head) {
        const std::lock_guard lock(mutex_);
        if (stamp.empty() || stamp != stamp_ || bytes_.size() != head.size)
            return false;
        std::copy(bytes_.begin(), bytes_.end(), head.bytes.get());
        return true;
    }
    void keep(const std::string& stamp, const FileHead& head) {
        const std::lock_guard lock(mutex_);
        stamp_ = stamp;
        bytes_.assign(head.bytes.get(), head.bytes.get() + (stamp.empty() ? 0 : head.size));
    }

private:
    std::mutex mutex_;
    std::string stamp_;
    std::vector<std::uint8_t> bytes_;
};

KeptHead& keptHead() {
    static KeptHead kept;
    return kept;
}

Result<Header> readHeader(PageSource& source, FileHead& head) {
    head.size = static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kOpeningRead));
    head.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(head.size);
    const std::string stamp = source.changeStamp();
    if (!keptHead().take(stamp, head)) {
        if (Error e = source.read(0, {head.bytes.get(), head.size}))
            return e;
        keptHead().keep(stamp, head);
    }
    // The largest page size; a Jet 3 header page is the first half of that.
    const Bytes page0 = head.view().first(std::min(head.size, kPageSize));
    auto header = decodeHeader(page0);
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    if (page0.size() < formatOf(std::get<Header>(header).version)->pageSize)
        return Error{ErrorKind::Truncated, 0, "the file ends inside its first page"};
    return std::get<Header>(header);
}

// The cipher of an encrypted .accdb file's pages, after the password passed its verifier;
// nullptr for a file in clear or encoded with Jet's RC4. A wrong password gives WrongPassword.
Result<std::shared_ptr<const office::PageCipher>> officeCipher(Header& header, const PageSource& source,
                                                             const std::u16string& password,
                                                             std::stop_token stop = {}) {
    if (formatOf(header.version)->pageEncoding != Format::PageEncoding::Office || header.databaseKey == 0)
        return std::shared_ptr<const office::PageCipher>();
    office::Opened opened =
        office::openCached(source.identity(), header.encryptionInfo, header.databaseKey, password, std::move(stop));
    header.encryption = std::move(opened.description);
    switch (opened.status) {
    case office::Status::Ok:
        return std::move(opened.cipher);
    case office::Status::WrongPassword:
        return Error{ErrorKind::WrongPassword, 0, "wrong password"};
    case office::Status::Cancelled:
        return Error{ErrorKind::Cancelled, 0, opened.detail};
    case office::Status::Unsupported:
        return Error{ErrorKind::UnsupportedEncryption, 0, opened.detail};
    case office::Status::Malformed:
        break;
    }
    return damaged(0, opened.detail);
}

} // namespace

// These are defined here because State is incomplete in the class's header, and unique_ptr needs
// the whole type to destroy it.
Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::Database(std::unique_ptr<State> state) : d(std::move(state)) {}

Result<Database> Database::openFile(const std::string& path, const std::u16string& password, std::stop_token stop) {
    auto source = openFileSource(path);
    if (auto* e = std::get_if<Error>(&source))
        return *e;
    auto opened = fromSource(std::move(std::get<std::unique_ptr<PageSource>>(source)), password, std::move(stop));
    if (auto* db = std::get_if<Database>(&opened)) {
        db->d->path = path;
        db->d->password = password;
    }
    return opened;
}

bool Database::reopenIfChanged(Error& failure) {
    const bool changeShows = failure.kind == ErrorKind::Damaged || failure.kind == ErrorKind::NoSuchTable ||
                             failure.kind == ErrorKind::NoSuchColumn;
    if (!changeShows || !d || d->path.empty())
        return false;
    auto source = openFileSource(d->path);
    auto* fresh = std::get_if<std::unique_ptr<PageSource>>(&source);
    if (!fresh || (*fresh)->size() == d->openedSize)
        return false; // the same size as before: the damage is the file's own
    const std::uint64_t size = (*fresh)->size();
    // Marked before the fresh file is tried, so the caller's failure tells of the change even when
    // a step below refuses the retry. findFirst looks for this text so as not to add it twice.
    failure.detail += kChangedWhileRead;
    FileHead head;
    auto header = readHeader(**fresh, head);
    if (std::holds_alternative<Error>(header) || !passwordMatches(std::get<Header>(header), d->password))
        return false;
    // An encrypted file's key comes from the kept one when its header is unchanged.
    auto cipher = officeCipher(std::get<Header>(header), **fresh, d->password);
    if (std::holds_alternative<Error>(cipher))
        return false;
    // Up to here d is untouched, so a fresh file that fails to open leaves the object on its old
    // source. The new State starts with no catalog, last table or route.
    auto state = std::make_unique<State>(std::move(std::get<Header>(header)), std::move(*fresh), std::move(head),
                                         std::move(std::get<std::shared_ptr<const office::PageCipher>>(cipher)));
    state->path = std::move(d->path);
    state->password = std::move(d->password);
    state->useIndexes = d->useIndexes;
    state->openedSize = size;
    state->reopened = d->reopened + 1;
    // Destroys the old State and its source, so a table definition from tableRef or a reference
    // from header() must be fetched again afterwards.
    d = std::move(state);
    return true;
}

Result<Database> Database::openBytes(std::vector<std::uint8_t> bytes, const std::u16string& password) {
    return fromSource(memorySource(std::move(bytes)), password);
}

Result<Database> Database::fromSource(std::unique_ptr<PageSource> source, const std::u16string& password,
                                      std::stop_token stop) {
    FileHead head;
    auto header = readHeader(*source, head);
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    if (!passwordMatches(std::get<Header>(header), password))
        return wrongPassword();
    auto cipher = officeCipher(std::get<Header>(header), *source, password, std::move(stop));
    if (auto* e = std::get_if<Error>(&cipher))
        return *e;
    const std::uint64_t size = source->size();
    Database db(std::make_unique<State>(std::move(std::get<Header>(header)), std::move(source), std::move(head),
                                        std::move(std::get<std::shared_ptr<const office::PageCipher>>(cipher))));
    db.d->openedSize = size;
    return db;
}

// Takes the same steps as fromSource but builds no State, so the source is released on return.
// Success is an empty Error, which tests false.
Error Database::checkPassword(const std::string& path, const std::u16string& password) {
    auto source = openFileSource(path);
    if (auto* e = std::get_if<Error>(&source))
        return *e;
    const PageSource& file = *std::get<std::unique_ptr<PageSource>>(source);
    FileHead head;
    auto header = readHeader(*std::get<std::unique_ptr<PageSource>>(source), head);
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    if (!passwordMatches(std::get<Header>(header), password))
        return wrongPassword();
    auto cipher = officeCipher(std::get<Header>(header), file, password);
    if (auto* e = std::get_if<Error>(&cipher))
        return *e;
    return {};
}

const Header& Database::header() const {
    // A default-made or moved-from Database has no State; the static gives the returned reference
    // an object that outlives the call.
    static const Header closed;
    return d ? d->header : closed;
}

void Database::setUseIndexes(bool use) {
    if (d)
        d->useIndexes = use;
}

const SearchRoute& Database::lastRoute() const {
    static const SearchRoute none;
    return d ? d->route : none;
}

std::uint64_t Database::bytesRead() const {
    // Asks the present reader only; a fresh open in reopenIfChanged brings a new one.
    return d ? d->pages.bytesRead() : 0;
}

} // namespace jet
