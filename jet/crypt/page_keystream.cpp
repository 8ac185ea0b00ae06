#include "page_keystream.h"

#include "rc4.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace jet {

namespace {

// Keystreams kept: the pages of one look-up many times over; 256 KiB in all.
constexpr std::size_t kKept = 64;
constexpr std::size_t kLongestPage = 4096;

// page ^= stream, eight bytes at a time.
void xorInto(std::span<std::uint8_t> page, const std::uint8_t* stream) {
    std::size_t b = 0;
    for (; b + 8 <= page.size(); b += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, page.data() + b, 8);
        std::memcpy(&y, stream + b, 8);
        x ^= y;
        std::memcpy(page.data() + b, &x, 8);
    }
    for (; b < page.size(); ++b)
        page[b] ^= stream[b];
}

struct Kept {
    std::uint32_t key = 0; // database key XOR page number
    std::uint32_t size = 0;
    std::uint64_t used = 0; // when last used; 0: empty
};

class Keystreams {
public:
    // XORs page with the kept keystream of key; false when none is kept.
    bool apply(std::uint32_t key, std::span<std::uint8_t> page) {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < kKept; ++i) {
            if (kept_[i].used != 0 && kept_[i].key == key && kept_[i].size == page.size()) {
                kept_[i].used = ++clock_;
                xorInto(page, streams_.get() + i * kLongestPage);
                return true;
            }
        }
        return false;
    }

    // Keeps stream in place of the keystream used longest ago.
    void keep(std::uint32_t key, std::span<const std::uint8_t> stream) {
        const std::lock_guard lock(mutex_);
        if (!streams_)
            streams_ = std::make_unique_for_overwrite<std::uint8_t[]>(kKept * kLongestPage);
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < kKept; ++i) {
            if (kept_[i].used < kept_[oldest].used)
                oldest = i;
        }
        std::memcpy(streams_.get() + oldest * kLongestPage, stream.data(), stream.size());
        kept_[oldest] = {key, static_cast<std::uint32_t>(stream.size()), ++clock_};
    }

private:
    std::mutex mutex_;
    std::unique_ptr<std::uint8_t[]> streams_;
    std::array<Kept, kKept> kept_{};
    std::uint64_t clock_ = 0;
};

// Never destroyed: a worker thread left running at exit may still decode a page.
Keystreams& keystreams() {
    static Keystreams* const store = new Keystreams;
    return *store;
}

} // namespace

void applyPageCipherKept(std::span<std::uint8_t> page, std::uint32_t databaseKey, std::uint32_t pageNumber) {
    const std::uint32_t k = databaseKey ^ pageNumber;
    if (page.size() > kLongestPage) {
        applyPageCipher(page, databaseKey, pageNumber);
        return;
    }
    if (keystreams().apply(k, page))
        return;
    std::array<std::uint8_t, kLongestPage> stream{};
    const std::span<std::uint8_t> s(stream.data(), page.size());
    applyPageCipher(s, databaseKey, pageNumber); // RC4 over zeros: the keystream itself
    xorInto(page, s.data());
    keystreams().keep(k, s);
}

} // namespace jet
