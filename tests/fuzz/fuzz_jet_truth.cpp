// Look-ups on damaged files whose rows are known: a product table is written from known rows
// (Jet 4.0, Jet 4.0 with RC4-encoded pages, Jet 3, .accdb, agile AES .accdb), the input damages
// one place of it, and every barcode is looked up on the damaged file, opened from disk as the
// window opens it. Each answer must be the known row (the first live one with the barcode, in
// the order it was written), "none" for a barcode no live row has, or a failure; anything else
// aborts as a finding.
//
// What no reader can catch, and so is excused:
// - a row's own bytes changed in place (bit flips inside a row, its slot in the page's offset
//   table or the slot before it, where the row ends; on the AES file, inside the cipher block
//   that decrypts to them): a name or price read as another, a deleted row back alive or a live
//   one deleted, and, for a look-up that had to scan (the index was damaged, or the look-up
//   cannot use it), a barcode that changed. Through the index a changed barcode is caught: its
//   entry then names a row of another value. Except on Jet 3 where the barcode changed into one
//   with the same key (a digit into its superscript, one bit apart): Jet 3 keys carry no marks
//   for characters that share codes, so the entry rightly names the row for that text.
// - the header's code page changed into another: Jet 3 text decodes as other letters.
// - a table definition changed so that its rows read as no product list can be (barcodes or
//   names missing from most rows, no price a shop asks): zolvek-check's "Veritabanı bozuk"
//   (productplausibility.h) is what catches it, not the look-up; what the definition's own
//   checks can see (a type and length that do not fit, columns that overlap or repeat) fails.
// One damage per input: one page with bit flips, one page zeroed, one page written over another
// (a stale copy), two pages swapped, or the file cut short. It stands for one torn write, one bad
// sector or one bad copy. Two independent damages, one that makes the index unusable and one
// that writes a data page over another, leave the scan blind to the lost rows: no reader sees that
// either, so inputs do not combine damage.
//
// The input: byte 0 the file form, byte 1 the damage, bytes 2-5 two page numbers, then up to 16
// bit positions (two bytes each) for flips in the first page; the last bytes also choose reads
// of the damaged file made through the file source at once (read helpers) and one by one,
// whose bytes must be the file's.

#include "jet/database/database.h"
#include "jet/file/format.h"
#include "jet/file/page_source.h"
#include "jet/file/text.h"
#include "jet/index/index_lookup.h"
#include "jet/read/data_page.h"
#include "jet/read/value_decode.h"
#include "jet/write/writer.h"
#include "tools/zolvek-check/productplausibility.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRows = 420;
const std::u16string kPassword = u"parola";

struct KnownRow {
    std::u16string barcode;
    std::u16string name;
    std::int64_t tenThousandths = 0;
    bool deleted = false;
    // Where the row lies in the file as written (decoded page bytes).
    std::uint32_t page = 0;
    std::size_t start = 0, end = 0;
    std::size_t slotAt = 0; // its entry in the page's offset table
    bool firstOnPage = false;
    std::size_t barcodeAt = 0; // Jet 3: where its barcode's bytes begin in the page
};

std::u16string digits(std::uint64_t n, int width) {
    std::u16string out(static_cast<std::size_t>(width), u'0');
    for (int i = width - 1; i >= 0 && n != 0; --i, n /= 10)
        out[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + n % 10);
    return out;
}

// Barcodes in an order other than the rows': the index order is not the file order. Every
// 13th row repeats an earlier row's barcode (the first of them answers), every 29th is written
// and deleted (its barcode no live row has).
std::vector<KnownRow> knownRows() {
    std::vector<KnownRow> rows;
    for (int i = 0; i < kRows; ++i) {
        KnownRow r;
        r.barcode = u"869" + digits(std::uint64_t(i) * 7919 % 100003 + 1, 10);
        if (i % 13 == 12)
            r.barcode = rows[std::size_t(i - 7)].barcode;
        r.name = u"\u00dcr\u00fcn " + digits(std::uint64_t(i), 4) + std::u16string(std::size_t(i % 11), u'x');
        r.tenThousandths = (std::int64_t(i) * 1237 + 500) * 100;
        r.deleted = i % 29 == 28;
        rows.push_back(std::move(r));
    }
    return rows;
}

enum class Form { Jet4, Jet4Encoded, Jet3, Accdb, AccdbAes };
constexpr int kForms = 5;

struct Written {
    std::vector<std::uint8_t> bytes;
    std::vector<KnownRow> rows;
    std::size_t pageSize = 0;
    std::uint32_t definitionPage = 0;
    bool aes = false;
    std::u16string password;
    jet::TextKeyLayout layout = jet::TextKeyLayout::Jet4;
    std::map<std::u16string, const KnownRow*> firstLive; // by barcode
    std::map<std::u16string, const KnownRow*> byName;
    std::map<std::string, const KnownRow*> byPrice; // as the reader gives Currency
};

std::vector<std::uint8_t> write(Form form, const std::vector<KnownRow>& rows) {
    jet::WriterOptions options;
    options.format = form == Form::Jet3                              ? jet::FileFormat::Jet3
                     : form == Form::Accdb || form == Form::AccdbAes ? jet::FileFormat::Accdb
                                                                     : jet::FileFormat::Jet4;
    if (form == Form::Jet4Encoded)
        options.databaseKey = 0x5eed1234;
    if (form == Form::AccdbAes) {
        options.password = kPassword;
        options.databaseKey = 0x00c0ffee;
    }
    const jet::TableSpec table{u"urunler",
                               {{u"barkod", jet::ColumnType::Text, 50},
                                {u"urun", jet::ColumnType::Text, 255},
                                {u"satis", jet::ColumnType::Currency}},
                               {{u"barkod", u"barkod", jet::IndexKind::Plain}}};
    auto created = jet::DatabaseWriter::create(options);
    auto* writer = std::get_if<jet::DatabaseWriter>(&created);
    if (!writer)
        std::abort();
    const auto number = std::get<std::size_t>(writer->addTable(table));
    for (const KnownRow& r : rows) {
        const jet::WriteRow row{r.barcode, r.name, jet::Currency{r.tenThousandths}};
        if (writer->addRow(number, row, r.deleted ? jet::RowPlacement::Deleted : jet::RowPlacement::Normal))
            std::abort();
    }
    auto done = writer->finish();
    if (!std::holds_alternative<std::vector<std::uint8_t>>(done))
        std::abort();
    return std::get<std::vector<std::uint8_t>>(std::move(done));
}

// Where each row lies: the table's data pages in page order (the writer fills them in order),
// their slots in order, as the clear file of the same form holds them.
void placeRows(Written& w, const std::vector<std::uint8_t>& clear) {
    const jet::Format* format = jet::formatOf(clear[jet::kVersionOffset]);
    if (!format)
        std::abort();
    std::size_t next = 0;
    for (std::size_t p = 1; p * w.pageSize < clear.size(); ++p) {
        const jet::Bytes page(clear.data() + p * w.pageSize, w.pageSize);
        if (!jet::isDataPageOf(page, w.definitionPage))
            continue;
        for (std::uint16_t s = 0; s < jet::rowCount(page, *format); ++s) {
            const auto slot = jet::rowSlot(page, *format, s);
            if (!slot || next >= w.rows.size())
                std::abort();
            KnownRow& r = w.rows[next++];
            r.page = std::uint32_t(p);
            r.start = std::size_t(slot->bytes.data() - page.data());
            r.end = r.start + slot->bytes.size();
            r.slotAt = format->dataPage.rowOffsets + s * jet::data_page::kRowOffsetSize;
            r.firstOnPage = s == 0;
            if (format->textKeys == jet::TextKeyLayout::Jet3) {
                const std::string ascii(r.barcode.begin(), r.barcode.end());
                const auto found =
                    std::search(slot->bytes.begin(), slot->bytes.end(), ascii.begin(), ascii.end());
                if (found != slot->bytes.end())
                    r.barcodeAt = r.start + std::size_t(found - slot->bytes.begin());
            }
        }
    }
    if (next != w.rows.size())
        std::abort();
}

// The AES file's salts are random: written once into $TMPDIR (ZOLVEK_FUZZ_AES_FILE to choose the
// path) and read by every process after, so that the same input garbles the same bytes in each
// worker and a finding runs again as it failed.
std::vector<std::uint8_t> sharedAesFile(const std::vector<KnownRow>& rows) {
    const char* chosen = std::getenv("ZOLVEK_FUZZ_AES_FILE");
    const char* dir = std::getenv("TMPDIR");
    const std::string path = chosen ? chosen : std::string(dir ? dir : "/tmp") + "/fuzz-jet-truth-aes.accdb";
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::vector<std::uint8_t> bytes;
        std::uint8_t buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        if (!bytes.empty())
            return bytes;
    }
    std::vector<std::uint8_t> bytes = write(Form::AccdbAes, rows);
    const std::string temporary = path + "." + std::to_string(::getpid());
    if (FILE* f = std::fopen(temporary.c_str(), "wb")) {
        const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) == 0 && whole)
            std::rename(temporary.c_str(), path.c_str());
    }
    return bytes;
}

const Written& written(Form form) {
    static std::array<std::optional<Written>, kForms> cache;
    auto& slot = cache[std::size_t(form)];
    if (slot)
        return *slot;
    Written w;
    w.rows = knownRows();
    w.bytes = form == Form::AccdbAes ? sharedAesFile(w.rows) : write(form, w.rows);
    w.aes = form == Form::AccdbAes;
    if (w.aes)
        w.password = kPassword;
    const jet::Format* format = jet::formatOf(w.bytes[jet::kVersionOffset]);
    if (!format)
        std::abort();
    w.pageSize = format->pageSize;
    w.layout = format->textKeys;
    const Form clearForm = form == Form::Jet4Encoded ? Form::Jet4
                           : form == Form::AccdbAes  ? Form::Accdb
                                                     : form;
    const auto clear = clearForm == form ? w.bytes : write(clearForm, w.rows);
    if (clear.size() != w.bytes.size())
        std::abort(); // the encoded form must lay its pages out as the clear one
    auto opened = jet::Database::openBytes(clear, u"");
    auto* db = std::get_if<jet::Database>(&opened);
    if (!db)
        std::abort();
    auto t = db->table(u"urunler");
    if (!std::holds_alternative<jet::TableInfo>(t))
        std::abort();
    w.definitionPage = std::get<jet::TableInfo>(t).definitionPage;
    placeRows(w, clear);
    slot = std::move(w);
    for (const KnownRow& r : slot->rows) {
        if (!r.deleted)
            slot->firstLive.emplace(r.barcode, &r);
        slot->byName.emplace(r.name, &r);
        slot->byPrice.emplace(jet::formatCurrency(r.tenThousandths), &r);
    }
    return *slot;
}

// A stretch of decoded bytes that damage changed in place.
struct Changed {
    std::uint32_t page = 0;
    std::size_t from = 0, to = 0;
};

struct Damage {
    bool definitionTouched = false;   // the product table's definition page changed
    std::vector<std::uint32_t> pages; // the pages it changed
    std::vector<Changed> inPlace;     // bit flips: where they change decoded bytes
    bool codePageChanged = false;     // the header's code page, with which Jet 3 text decodes
};

// A row that damage changed in place: its bytes, its slot in the offset table or the slot
// before it (where the row ends).
bool hit(const Damage& d, const KnownRow& r) {
    const std::size_t slots = r.slotAt - (r.firstOnPage ? 0 : jet::data_page::kRowOffsetSize);
    return std::any_of(d.inPlace.begin(), d.inPlace.end(), [&](const Changed& c) {
        return c.page == r.page && ((c.from < r.end && r.start < c.to) ||
                                    (c.from < r.slotAt + jet::data_page::kRowOffsetSize && slots < c.to));
    });
}

std::uint32_t u16at(const std::uint8_t* data, std::size_t size, std::size_t at) {
    return at + 1 < size ? std::uint32_t(data[at] | data[at + 1] << 8) : 0;
}

// Applies the input's damage to bytes; what it changed goes into damage.
void applyDamage(const Written& w, const std::uint8_t* data, std::size_t size,
                 std::vector<std::uint8_t>& bytes, Damage& damage) {
    const std::uint32_t pages = std::uint32_t(bytes.size() / w.pageSize);
    const std::uint32_t a = u16at(data, size, 2) % pages;
    const std::uint32_t b = u16at(data, size, 4) % pages;
    const auto page = [&](std::uint32_t n) { return bytes.begin() + std::ptrdiff_t(n * w.pageSize); };
    const auto touches = [&](std::uint32_t n) {
        damage.pages.push_back(n);
        if (n == w.definitionPage)
            damage.definitionTouched = true;
    };
    // FUZZ_TRUTH_VERBOSE set: what the damage is, for reading a finding.
    if (std::getenv("FUZZ_TRUTH_VERBOSE"))
        std::fprintf(stderr, "damage %d: pages %u (type %d) and %u (type %d) of %u, definition %u\n",
                     size > 1 ? data[1] % 5 : 0, a, bytes[a * w.pageSize], b, bytes[b * w.pageSize], pages,
                     w.definitionPage);
    switch (size > 1 ? data[1] % 5 : 0) {
    case 0: // bit flips in page a
        touches(a);
        for (std::size_t at = 6; at + 1 < size && at < 6 + 32; at += 2) {
            const std::size_t bit = u16at(data, size, at) % (w.pageSize * 8);
            bytes[a * w.pageSize + bit / 8] ^= std::uint8_t(1u << bit % 8);
            // A flip in a cipher block of the AES file garbles the whole block it decrypts to
            // and flips one bit of the next.
            const std::size_t from = w.aes ? bit / 8 / 16 * 16 : bit / 8;
            damage.inPlace.push_back({a, from, w.aes ? from + 33 : from + 1});
            if (a == 0 && (bit / 8 == jet::kCodePageOffset || bit / 8 == jet::kCodePageOffset + 1))
                damage.codePageChanged = true;
            if (std::getenv("FUZZ_TRUTH_VERBOSE"))
                std::fprintf(stderr, "  flip byte %zu bit %zu\n", bit / 8, bit % 8);
        }
        break;
    case 1: // page a zeroed
        touches(a);
        std::fill(page(a), page(a) + std::ptrdiff_t(w.pageSize), 0);
        break;
    case 2: // page a written over page b, as a stale copy leaves it
        touches(b);
        std::copy(page(a), page(a) + std::ptrdiff_t(w.pageSize), page(b));
        break;
    case 3: // pages a and b swapped
        touches(a);
        touches(b);
        std::swap_ranges(page(a), page(a) + std::ptrdiff_t(w.pageSize), page(b));
        break;
    case 4: { // the file cut short after page a, b bytes into the next
        const std::size_t keep = std::min(bytes.size() - 1, a * w.pageSize + b % w.pageSize);
        if (keep <= w.definitionPage * w.pageSize + w.pageSize)
            damage.definitionTouched = true;
        bytes.resize(keep);
        break;
    }
    }
}

// Where the damaged file is written, and the path it is read by: the same file, or with
// ZOLVEK_FUZZ_SHARE=FOLDER:MOUNT the file written in FOLDER and read through MOUNT, a slow
// share-like mount of it (tests/support/slowmount.py), where the reader's reads go to the read
// helpers at once.
struct FilePlace {
    std::string written, read;
};

const FilePlace& filePlace() {
    static const FilePlace place = [] {
        const std::string name = "/fuzz-jet-truth-" + std::to_string(::getpid()) + ".mdb";
        if (const char* share = std::getenv("ZOLVEK_FUZZ_SHARE")) {
            const std::string both(share);
            const auto colon = both.find(':');
            if (colon != std::string::npos)
                return FilePlace{both.substr(0, colon) + name, both.substr(colon + 1) + name};
        }
        const char* dir = std::getenv("TMPDIR");
        const std::string path = std::string(dir ? dir : "/tmp") + name;
        return FilePlace{path, path};
    }();
    return place;
}

// The damaged bytes in a file of this process, written over in place (the same inode, so that
// an AES file's derived key is found again while its header is unchanged); returns the path to
// read it by.
std::string putInFile(const std::vector<std::uint8_t>& bytes) {
    const FilePlace& place = filePlace();
    const int fd = ::open(place.written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    ::close(fd);
    return place.read;
}

std::string currencyText(std::int64_t tenThousandths) {
    return jet::formatCurrency(tenThousandths);
}

const KnownRow* truthFor(const Written& w, const std::u16string& barcode) {
    const auto at = w.firstLive.find(barcode);
    return at == w.firstLive.end() ? nullptr : at->second;
}

// The known row an answer comes from, told by its name and its price (both differ from row to
// row); none unless both tell the same row (one changed in place, or read from elsewhere).
const KnownRow* identify(const Written& w, const jet::Row& answer) {
    const KnownRow* byName = nullptr;
    const KnownRow* byPrice = nullptr;
    if (answer[0].kind == jet::Value::Kind::Text)
        if (const auto at = w.byName.find(answer[0].text); at != w.byName.end())
            byName = at->second;
    if (answer[1].kind == jet::Value::Kind::Exact)
        if (const auto at = w.byPrice.find(answer[1].exact); at != w.byPrice.end())
            byPrice = at->second;
    return byName == byPrice ? byName : nullptr;
}

[[noreturn]] void finding(const char* what, const std::u16string& barcode, jet::Database& db,
                          const KnownRow* truth = nullptr) {
    std::string b(barcode.begin(), barcode.end());
    if (truth)
        std::fprintf(stderr, "the row: page %u bytes %zu-%zu, slot at %zu\n", truth->page, truth->start,
                     truth->end, truth->slotAt);
    std::fprintf(stderr, "finding: %s for %s (index '%s', scan reason: %s)\n", what, b.c_str(),
                 std::string(db.lastRoute().index.begin(), db.lastRoute().index.end()).c_str(),
                 db.lastRoute().scanReason.c_str());
    std::abort();
}

// zolvek-check's judgement of the rows the damaged file gives: true when it reports them as no
// product list.
bool checkCallsItDamaged(jet::Database& db) {
    auto t = db.table(u"urunler");
    const auto* info = std::get_if<jet::TableInfo>(&t);
    if (!info)
        return true;
    zolvek::check::ProductTally tally;
    std::size_t barkod = info->columns.size(), urun = barkod, satis = barkod;
    for (std::size_t i = 0; i < info->columns.size(); ++i) {
        const auto& n = info->columns[i].name;
        (n == u"barkod" ? barkod : n == u"urun" ? urun : n == u"satis" ? satis : i) = i;
    }
    if (std::max({barkod, urun, satis}) == info->columns.size())
        return true;
    const jet::Error e = db.scan(*info, [&](const jet::Row& row) {
        tally.add(row[barkod], row[urun], row[satis]);
        return true;
    });
    return e || zolvek::check::implausibleProducts(tally) != zolvek::check::Implausible::No;
}

// The barcodes looked up: those of the rows on the pages the damage touched (deleted ones and
// ones that share a barcode among them), a few that the input chooses, and two that no row has.
// (Every barcode each time would cost many times the executions and find the same.)
std::vector<std::u16string> chosenBarcodes(const Written& w, const Damage& damage, const std::uint8_t* data,
                                           std::size_t size) {
    std::vector<std::u16string> chosen{u"8690000000000", u"8699999999999"};
    for (const KnownRow& r : w.rows)
        if (std::find(damage.pages.begin(), damage.pages.end(), r.page) != damage.pages.end())
            chosen.push_back(r.barcode);
    for (std::size_t i = 0; i < 12 && i < size; ++i)
        chosen.push_back(w.rows[(data[size - 1 - i] * 7u + i * 37u) % w.rows.size()].barcode);
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

// Whether the known row's barcode, as the damaged Jet 3 file stores it, is another text with the
// same index key: Jet 3 keys carry no marks for characters that share codes (3 and a
// superscript 3, one bit apart).
bool sameKeyOnJet3(const Written& w, const std::vector<std::uint8_t>& bytes, const KnownRow& known) {
    if (w.layout != jet::TextKeyLayout::Jet3 || known.barcodeAt == 0)
        return false;
    const std::size_t at = known.page * w.pageSize + known.barcodeAt;
    if (at + known.barcode.size() > bytes.size())
        return false;
    const jet::Format& format = *jet::formatOf(jet::kVersionJet3);
    const std::u16string now =
        jet::decodeText(jet::Bytes(bytes.data() + at, known.barcode.size()), jet::textEncoding(format, 1254));
    return now != known.barcode && jet::onlyMarksApart(now, known.barcode, w.layout);
}

void lookUp(const Written& w, const std::vector<std::uint8_t>& bytes, jet::Database& db, const Damage& damage,
            const std::vector<std::u16string>& barcodes) {
    static const std::u16string wanted[] = {u"urun", u"satis"};
    std::optional<bool> implausible; // asked only when a definition damage needs it
    const auto definitionExcuses = [&] {
        if (!damage.definitionTouched)
            return false;
        if (!implausible)
            implausible = checkCallsItDamaged(db);
        return *implausible;
    };
    const bool anyInPlace = !damage.inPlace.empty();
    for (const std::u16string& barcode : barcodes) {
        auto found = db.findFirst(u"urunler", u"barkod", barcode, wanted);
        if (std::holds_alternative<jet::Error>(found))
            continue; // a clean failure
        const auto& answer = std::get<std::optional<jet::Row>>(found);
        const KnownRow* truth = truthFor(w, barcode);
        const bool scanned = db.lastRoute().index.empty() || db.lastRoute().missConfirmed;
        const auto hitWithBarcode = [&] {
            return std::any_of(w.rows.begin(), w.rows.end(),
                               [&](const KnownRow& r) { return r.barcode == barcode && hit(damage, r); });
        };
        if (!answer) {
            if (!truth || (scanned && hitWithBarcode()) || definitionExcuses() ||
                (hit(damage, *truth) && sameKeyOnJet3(w, bytes, *truth)))
                continue;
            finding("a false \"not found\"", barcode, db, truth);
        }
        if (answer->size() != 2)
            finding("an answer without the columns asked for", barcode, db);
        if (truth && (*answer)[0].kind == jet::Value::Kind::Text && (*answer)[0].text == truth->name &&
            (*answer)[1].kind == jet::Value::Kind::Exact &&
            (*answer)[1].exact == currencyText(truth->tenThousandths))
            continue;
        const KnownRow* from = identify(w, *answer);
        // The header names another code page: the row's name decodes as other letters, its
        // price is the row's.
        if (truth && damage.codePageChanged && (*answer)[1].kind == jet::Value::Kind::Exact &&
            (*answer)[1].exact == currencyText(truth->tenThousandths))
            continue;
        // On Jet 3 a barcode changed in place into one with the same key (a digit into its
        // superscript) is one the index names for the value, rightly.
        if (truth && hit(damage, *truth) && sameKeyOnJet3(w, bytes, *truth))
            continue;
        // The known row itself, its name or price changed in place.
        if (truth && hit(damage, *truth) && (from == truth || !from))
            continue;
        // Read by scanning: a row whose barcode changed in place, or a deleted one back alive.
        if (scanned &&
            ((truth && hit(damage, *truth)) || (from && hit(damage, *from)) || (!from && anyInPlace)))
            continue;
        if (definitionExcuses())
            continue;
        if (std::getenv("FUZZ_TRUTH_VERBOSE"))
            std::fprintf(stderr, "answer: %s / %s\n",
                         std::string((*answer)[0].text.begin(), (*answer)[0].text.end()).c_str(),
                         (*answer)[1].exact.c_str());
        finding(truth ? "a wrong row" : "a row for a barcode no live row has", barcode, db, truth);
    }
}

// Reads of the damaged file through the file source, at once (by the read helpers) and one by
// one: each gives the file's bytes, or fails when it runs past the end.
void readThroughSource(const std::string& path, const std::vector<std::uint8_t>& bytes,
                       const std::uint8_t* data, std::size_t size) {
    if (size < 40)
        return;
    const std::uint8_t* tail = data + size - 24;
    const jet::ReadsAtOnce how = tail[0] & 1 ? jet::ReadsAtOnce::Always : jet::ReadsAtOnce::OnShares;
    auto opened = jet::openFileSource(path, how);
    auto* source = std::get_if<std::unique_ptr<jet::PageSource>>(&opened);
    if (!source)
        std::abort();
    if ((*source)->size() != bytes.size())
        std::abort();
    std::array<std::vector<std::uint8_t>, 4> buffers;
    std::array<jet::ReadRequest, 4> requests;
    const std::size_t count = 1 + tail[1] % 4;
    bool inside = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t offset = (std::uint64_t(u16at(tail, 24, 2 + i * 4)) << 4) % (bytes.size() + 64);
        const std::size_t length = 1 + u16at(tail, 24, 4 + i * 4) % 9000;
        buffers[i].assign(length, 0xAA);
        requests[i] = {offset, buffers[i]};
        inside = inside && offset + length <= bytes.size();
    }
    const jet::Error e = (*source)->readAll(std::span(requests.data(), count));
    if (inside != !e)
        std::abort();
    for (std::size_t i = 0; !e && i < count; ++i)
        if (!std::equal(buffers[i].begin(), buffers[i].end(),
                        bytes.begin() + std::ptrdiff_t(requests[i].offset)))
            std::abort();
    // One read alone must agree with the same read among the others.
    std::vector<std::uint8_t> one(requests[0].out.size(), 0x55);
    const jet::Error alone = (*source)->read(requests[0].offset, one);
    const bool firstInside = requests[0].offset + one.size() <= bytes.size();
    if (firstInside != !alone ||
        (!alone && !std::equal(one.begin(), one.end(), bytes.begin() + std::ptrdiff_t(requests[0].offset))))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    const Written& w = written(Form(data[0] % kForms));
    std::vector<std::uint8_t> bytes = w.bytes;
    Damage damage;
    applyDamage(w, data, size, bytes, damage);
    const std::string path = putInFile(bytes);
    // FUZZ_TRUTH_DUMP=FILE: the damaged file, for reading a finding with zolvek-jet.
    if (const char* dump = std::getenv("FUZZ_TRUTH_DUMP"))
        if (FILE* f = std::fopen(dump, "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    // On the file as written: a share may report the size it had a moment ago.
    readThroughSource(filePlace().written, bytes, data, size);
    auto opened = jet::Database::openFile(path, w.password);
    auto* db = std::get_if<jet::Database>(&opened);
    if (!db)
        return 0; // a clean failure
    lookUp(w, bytes, *db, damage, chosenBarcodes(w, damage, data, size));
    return 0;
}
