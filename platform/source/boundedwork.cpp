#include "boundedwork.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <thread>

namespace platform {

namespace {

// How long a worker stays awake for the next work before it sleeps: the query follows the open
// within microseconds, and a thread that is awake takes it without being woken.
constexpr std::chrono::microseconds kWorkerLinger{200};
// How long a caller spins for its result before it blocks.
constexpr std::chrono::microseconds kCallerSpin{100};

std::atomic<std::size_t> busyWorkers{0};

// A worker's mailbox, on its own thread's stack.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> work;
    std::function<void()> deliver;
    std::atomic<bool> full{false};
};

// At most one worker waits for work; the others (overrun work) end when they return. So the
// threads number at most kMaxUnfinishedWorkers + 1, however long the program runs.
std::atomic<Mailbox*> waiting{nullptr};
// Workers between delivering a result and waiting for more: work handed over right after a
// result (the query after the open) waits a moment for such a worker rather than start one.
std::atomic<int> finishing{0};
constexpr std::chrono::microseconds kHandOver{100};

// Tells the processor that this is a wait loop (and a sibling hardware thread may run).
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until ready() holds or limit passes; true when it holds.
template <typename Ready> bool spinFor(std::chrono::steady_clock::duration limit, Ready ready) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (unsigned i = 0;; ++i) {
        if (ready())
            return true;
        relax();
        if ((i & 63) == 63) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            // Leaves the processor to whatever else is ready to run on it, the work awaited too.
            std::this_thread::yield();
        }
    }
}

void workerMain(std::function<void()> work, std::function<void()> deliver) {
    Mailbox box;
    for (;;) {
        work();
        ++finishing;
        deliver();
        // What the work owns goes before the count drops, so a count of 0 means all is released;
        // and before the worker offers itself, so that one stuck releasing (a file that does not
        // close) is never handed more work.
        work = nullptr;
        deliver = nullptr;
        --busyWorkers;
        Mailbox* none = nullptr;
        const bool waits = waiting.compare_exchange_strong(none, &box);
        --finishing;
        if (!waits)
            return; // another worker waits already
        const auto full = [&] { return box.full.load(std::memory_order_acquire); };
        std::unique_lock lock(box.mutex, std::defer_lock);
        if (!spinFor(kWorkerLinger, full)) {
            lock.lock();
            box.wake.wait(lock, full);
        } else {
            lock.lock();
        }
        work = std::exchange(box.work, nullptr);
        deliver = std::exchange(box.deliver, nullptr);
        box.full.store(false, std::memory_order_relaxed);
    }
}

} // namespace

std::size_t unfinishedWorkers() {
    return busyWorkers.load();
}

namespace detail {

bool startWorker(std::function<void()> work, std::function<void()> deliver) {
    std::size_t busy = busyWorkers.load();
    do {
        if (busy >= kMaxUnfinishedWorkers)
            return false;
    } while (!busyWorkers.compare_exchange_weak(busy, busy + 1));
    Mailbox* box = waiting.exchange(nullptr);
    if (!box && finishing.load() > 0) {
        spinFor(kHandOver, [&] { return waiting.load() != nullptr || finishing.load() == 0; });
        box = waiting.exchange(nullptr);
    }
    if (box) {
        {
            const std::lock_guard lock(box->mutex);
            box->work = std::move(work);
            box->deliver = std::move(deliver);
            box->full.store(true, std::memory_order_release);
        }
        box->wake.notify_one();
        return true;
    }
    try {
        std::thread(workerMain, std::move(work), std::move(deliver)).detach();
        return true;
    } catch (const std::system_error&) {
        --busyWorkers;
        return false;
    }
}

bool awaitDone(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const std::atomic<bool>& done,
               Deadline deadline) {
    const auto finished = [&] { return done.load(std::memory_order_acquire); };
    const bool spun = spinFor(std::min<std::chrono::steady_clock::duration>(
                                  kCallerSpin, std::max(deadline - std::chrono::steady_clock::now(),
                                                        std::chrono::steady_clock::duration::zero())),
                              finished);
    // A result seen while spinning needs no lock: finished is stored (release) after the result,
    // and taking the lock here would often meet the worker still inside it, and sleep.
    if (spun)
        return true;
    lock.lock();
    return cv.wait_until(lock, deadline, finished);
}

} // namespace detail
} // namespace platform
