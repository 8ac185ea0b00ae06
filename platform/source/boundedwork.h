#pragma once

// Work that must not hold its caller for ever: storage that hangs (a network share gone away)
// would otherwise freeze the window. The caller blocks on a condition variable, so no event
// loop runs and keys typed meanwhile stay queued for after the look-up.
//
// The work runs on a worker thread that lives across calls: a scan's open and its query go to
// the same waiting thread instead of each starting one. A worker whose work overran is left
// to finish on its own and another takes its place.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

using Deadline = std::chrono::steady_clock::time_point;

// How long opening the database and running the query may take together.
inline constexpr std::chrono::milliseconds kLookupBudget{5000};

// Work that overran its deadline keeps its thread until the storage answers. Beyond this many
// such threads, new work is refused at once instead of piling up more of them.
inline constexpr std::size_t kMaxUnfinishedWorkers = 4;

// Work handed to a worker whose result has not been delivered yet (running, or overrun and
// still running).
std::size_t unfinishedWorkers();

namespace detail {
// Runs work, then deliver, on a waiting worker thread, or on a new one when none waits; false
// when kMaxUnfinishedWorkers are busy or no thread can start. Work handed over as soon as the
// caller has a result waits a moment for the worker that delivered it to be ready again, so it
// goes to the same thread; a worker is ready only once all it ran is released.
bool startWorker(std::function<void()> work, std::function<void()> deliver);

// Waits until done is set or deadline passes: a short spin first, as the work of a look-up
// usually takes some microseconds and waking a blocked thread costs about as much; then on
// the condition variable. Returns done. lock is held on return only when the wait blocked.
bool awaitDone(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const std::atomic<bool>& done,
               Deadline deadline);
} // namespace detail

// Runs work on a worker thread and waits for its result until deadline. nullopt: the work
// threw, did not finish in time, could not start, or the deadline had passed already. Work that
// overran runs on; its result is destroyed by its own thread, so work must own (or share)
// everything it touches.
template <typename Result> std::optional<Result> runBefore(Deadline deadline, std::function<Result()> work) {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        std::atomic<bool> finished{false};
        std::optional<Result> result;
    };
    if (std::chrono::steady_clock::now() >= deadline)
        return std::nullopt;
    auto outcome = std::make_shared<Outcome>();
    const bool started = detail::startWorker(
        [outcome, work = std::move(work)] {
            std::optional<Result> result;
            try {
                result.emplace(work());
            } catch (...) {
                // Reported to the caller as no result.
            }
            const std::lock_guard lock(outcome->mutex);
            outcome->result = std::move(result);
        },
        [outcome] {
            const std::lock_guard lock(outcome->mutex);
            outcome->finished.store(true, std::memory_order_release);
            outcome->done.notify_one();
        });
    if (!started)
        return std::nullopt;
    std::unique_lock lock(outcome->mutex, std::defer_lock);
    if (!detail::awaitDone(lock, outcome->done, outcome->finished, deadline))
        return std::nullopt;
    return std::move(outcome->result);
}

} // namespace platform
