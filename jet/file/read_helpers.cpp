#include "read_helpers.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace jet {

namespace {

class ReadHelpers {
public:
    bool hand(HelperRead& job) {
        std::unique_lock lock(mutex_);
        if (waiting_ >= kReadHelpers)
            return false;
        if (idle_ <= waiting_) {
            if (threads_ >= kReadHelpers)
                return false;
            try {
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                return false; // no thread to be had: the caller reads it
            }
            ++threads_;
            ++idle_; // counted from now, so that the next job does not start another for this one
        }
        queue_[waiting_++] = &job;
        lock.unlock();
        wake_.notify_one();
        return true;
    }

private:
    void run() {
        for (;;) {
            HelperRead* job = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return waiting_ > 0; });
                job = queue_[0];
                for (int i = 1; i < waiting_; ++i)
                    queue_[i - 1] = queue_[i];
                --waiting_;
                --idle_;
            }
            job->result = readFully(job->fd, job->offset, job->out);
            // The job may be gone as soon as done is released: nothing of it is touched after.
            {
                std::lock_guard lock(mutex_);
                ++idle_;
            }
            job->done.release();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::array<HelperRead*, kReadHelpers> queue_{};
    int waiting_ = 0; // jobs in queue_
    int idle_ = 0;    // helpers not reading (or started, not yet waiting)
    int threads_ = 0;
};

ReadHelpers& helpers() {
    // Never destroyed: a helper may still be waiting, or reading from a hung share, at exit.
    static ReadHelpers* const instance = new ReadHelpers;
    return *instance;
}

} // namespace

Error readFully(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Error{ErrorKind::Io, 0, std::strerror(errno)};
        if (n == 0)
            return Error{ErrorKind::Damaged, 0, "file ends early"};
        done += static_cast<std::size_t>(n);
    }
    return {};
}

bool handToHelper(HelperRead& job) {
    return helpers().hand(job);
}

} // namespace jet
