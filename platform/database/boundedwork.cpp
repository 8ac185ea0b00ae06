#include "boundedwork.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace platform {

namespace {
std::atomic<std::size_t> busyWorkers{0};
}

std::size_t unfinishedWorkers() {
    return busyWorkers.load();
}

namespace detail {

bool startWorker(std::function<void()> job) {
    std::size_t busy = busyWorkers.load();
    do {
        if (busy >= kMaxUnfinishedWorkers)
            return false;
    } while (!busyWorkers.compare_exchange_weak(busy, busy + 1));
    try {
        std::thread([job = std::move(job)]() mutable {
            // What the job owns goes before the count drops, so a count of 0 means all is released.
            std::function<void()> run = std::move(job);
            run();
            run = nullptr;
            --busyWorkers;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        --busyWorkers;
        return false;
    }
}

} // namespace detail
} // namespace platform
