#pragma once

// Holds work back until the test opens it, like storage that stops answering until it returns.

#include <condition_variable>
#include <mutex>

class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return isOpen; });
    }
    void open() {
        const std::lock_guard lock(mutex);
        isOpen = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool isOpen = false;
};
