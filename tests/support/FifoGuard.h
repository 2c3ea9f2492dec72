#pragma once
// A named pipe that a test hands to an open which must not wait on it. Should the open wait
// for a writer all the same, the guard opens the pipe for writing after a while and closes
// it again: the waiting open then goes on and the test fails on what the open gave, instead
// of hanging until the test's time runs out.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tvrtest {

class FifoGuard {
public:
    explicit FifoGuard(std::string fifo, std::chrono::milliseconds after = std::chrono::seconds(10))
        : fifo_(std::move(fifo)), thread_([this, after] { Watch(after); }) {}
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // True once the guard had to release a waiting reader.
    bool Released() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return released_;
    }

private:
    void Watch(std::chrono::milliseconds after) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, after, [this] { return done_; })) return;
        // A write end opened without waiting succeeds only while a reader has the pipe open.
        while (!done_) {
            const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                released_ = true;
            }
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
        }
    }

    std::string fifo_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool released_ = false;
    std::thread thread_;
};

}  // namespace tvrtest
