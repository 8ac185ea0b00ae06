#include "database.h"
#include "state.h"

#include "jet/file/header.h"
#include "jet/file/page_source.h"

#include <algorithm>

namespace jet {

namespace {

Result<Header> readHeader(PageSource& source) {
    // The largest page size; a Jet 3 header page is the first half of that.
    std::vector<std::uint8_t> page0(
        static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kPageSize)));
    if (Error e = source.read(0, page0))
        return e;
    auto header = decodeHeader(page0);
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    if (page0.size() < formatOf(std::get<Header>(header).version)->pageSize)
        return Error{ErrorKind::Truncated, 0, "the file ends inside its first page"};
    return std::get<Header>(header);
}

} // namespace

Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::Database(std::unique_ptr<State> state) : d(std::move(state)) {}

Result<Database> Database::openFile(const std::string& path, const std::u16string& password) {
    auto source = openFileSource(path);
    if (auto* e = std::get_if<Error>(&source))
        return *e;
    auto opened = fromSource(std::move(std::get<std::unique_ptr<PageSource>>(source)), password);
    if (auto* db = std::get_if<Database>(&opened)) {
        db->d->path = path;
        db->d->password = password;
    }
    return opened;
}

bool Database::reopenIfChanged(Error& failure) {
    if (failure.kind != ErrorKind::Damaged || !d || d->path.empty())
        return false;
    auto source = openFileSource(d->path);
    auto* fresh = std::get_if<std::unique_ptr<PageSource>>(&source);
    if (!fresh || (*fresh)->size() == d->openedSize)
        return false; // the same size as before: the damage is the file's own
    const std::uint64_t size = (*fresh)->size();
    failure.detail += kChangedWhileRead;
    auto header = readHeader(**fresh);
    if (std::holds_alternative<Error>(header) || !passwordMatches(std::get<Header>(header), d->password))
        return false;
    auto state = std::make_unique<State>(std::move(std::get<Header>(header)), std::move(*fresh));
    state->path = std::move(d->path);
    state->password = std::move(d->password);
    state->useIndexes = d->useIndexes;
    state->openedSize = size;
    state->reopened = d->reopened + 1;
    d = std::move(state);
    return true;
}

Result<Database> Database::openBytes(std::vector<std::uint8_t> bytes, const std::u16string& password) {
    return fromSource(memorySource(std::move(bytes)), password);
}

Result<Database> Database::fromSource(std::unique_ptr<PageSource> source, const std::u16string& password) {
    auto header = readHeader(*source);
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    if (!passwordMatches(std::get<Header>(header), password))
        return wrongPassword();
    const std::uint64_t size = source->size();
    Database db(std::make_unique<State>(std::move(std::get<Header>(header)), std::move(source)));
    db.d->openedSize = size;
    return db;
}

Error Database::checkPassword(const std::string& path, const std::u16string& password) {
    auto source = openFileSource(path);
    if (auto* e = std::get_if<Error>(&source))
        return *e;
    auto header = readHeader(*std::get<std::unique_ptr<PageSource>>(source));
    if (auto* e = std::get_if<Error>(&header))
        return *e;
    if (!passwordMatches(std::get<Header>(header), password))
        return wrongPassword();
    return {};
}

const Header& Database::header() const {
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
    return d ? d->pages.bytesRead() : 0;
}

} // namespace jet
