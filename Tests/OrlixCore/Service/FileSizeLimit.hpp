// A limit on the size of files the test process writes, standing in for a full disk.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace orlix::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};                    // the limit to restore
    void (*oldHandler_)(int) = nullptr; // the SIGXFSZ handler to restore
    bool ok_ = false;                   // the limit is in force
};

} // namespace orlix::test
