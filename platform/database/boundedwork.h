#pragma once

// Work that must not hold its caller for ever: storage that hangs (a network share gone away)
// would otherwise freeze the window. The caller blocks on a condition variable, so no event
// loop runs and keys typed meanwhile stay queued for after the look-up.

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

// Threads started by runBefore() whose work has not returned yet.
std::size_t unfinishedWorkers();

namespace detail {
// Runs job on a detached thread; false when kMaxUnfinishedWorkers are busy or none can start.
bool startWorker(std::function<void()> job);
} // namespace detail

// Runs work on a thread of its own and waits for its result until deadline. nullopt: the work
// threw, did not finish in time, could not start, or the deadline had passed already. Work that
// overran runs on; its result is destroyed by its own thread, so work must own (or share)
// everything it touches.
template <typename Result> std::optional<Result> runBefore(Deadline deadline, std::function<Result()> work) {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<Result> result;
    };
    if (std::chrono::steady_clock::now() >= deadline)
        return std::nullopt;
    auto outcome = std::make_shared<Outcome>();
    const bool started = detail::startWorker([outcome, work = std::move(work)] {
        std::optional<Result> result;
        try {
            result.emplace(work());
        } catch (...) {
            // Reported to the caller as no result.
        }
        const std::lock_guard lock(outcome->mutex);
        outcome->result = std::move(result);
        outcome->finished = true;
        outcome->done.notify_one();
    });
    if (!started)
        return std::nullopt;
    std::unique_lock lock(outcome->mutex);
    if (!outcome->done.wait_until(lock, deadline, [&] { return outcome->finished; }))
        return std::nullopt;
    return std::move(outcome->result);
}

} // namespace platform
