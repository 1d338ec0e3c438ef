// A scripted transport for the USB layer's handle: the test decides what each bulk read and write
// returns and watches what the reader thread does with it.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "UsbIOKit/OluTransport.hpp"

namespace orlix::test {

// What the test and the transport share; it outlives the transport so a test can look after close.
struct PipeScript {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<OluTransfer> inResults; // next results of readIn (status ok: the bytes come from inData)
    std::deque<std::vector<uint8_t>> inData;
    std::deque<OluTransfer> outResults; // next results of writeOut; empty: every write succeeds
    std::vector<uint8_t> written;       // bytes of every successful write
    bool stallForever = false;          // every read answers with a stall at once
    bool honourAbort = true;            // false: abortIn is ignored, like a plain libusb read
    bool aborted = false;
    int reads = 0;                   // readIn calls started
    int pendingReads = 0;            // readIn calls waiting right now
    int inClears = 0, outClears = 0; // clearStall calls per pipe
    bool released = false;           // the transport was destroyed
    bool readAfterRelease = false;

    void feed(std::vector<uint8_t> bytes) {
        std::lock_guard<std::mutex> g(lock);
        inResults.push_back({OluStatus::ok, uint32_t(bytes.size())});
        inData.push_back(std::move(bytes));
        changed.notify_all();
    }
    void feedStatus(OluStatus s) {
        std::lock_guard<std::mutex> g(lock);
        inResults.push_back({s, 0});
        changed.notify_all();
    }
    // Reads a field under the lock (the reader thread writes them).
    template <class F>
    auto peek(F f) {
        std::lock_guard<std::mutex> g(lock);
        return f();
    }
    // Waits until at least n reads have started and the script holds nothing undelivered.
    bool waitForReads(int n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, limit, [&] { return reads >= n && inResults.empty(); });
    }
};

class TestTransport final : public OluTransport {
public:
    explicit TestTransport(std::shared_ptr<PipeScript> s) : s_(std::move(s)) {}
    ~TestTransport() override {
        std::lock_guard<std::mutex> g(s_->lock);
        s_->released = true;
    }

    OluTransfer readIn(uint8_t* buf, uint32_t len, uint32_t ms) override {
        std::unique_lock<std::mutex> g(s_->lock);
        if (s_->released) s_->readAfterRelease = true;
        ++s_->reads;
        s_->changed.notify_all();
        if (s_->stallForever) return {OluStatus::stalled, 0};
        ++s_->pendingReads;
        s_->changed.wait_for(g, std::chrono::milliseconds(ms),
                             [&] { return !s_->inResults.empty() || (s_->aborted && s_->honourAbort); });
        --s_->pendingReads;
        if (s_->inResults.empty()) return {OluStatus::timedOut, 0};
        OluTransfer r = s_->inResults.front();
        s_->inResults.pop_front();
        if (r.status == OluStatus::ok) {
            std::vector<uint8_t> bytes = std::move(s_->inData.front());
            s_->inData.pop_front();
            r.count = uint32_t(std::min<size_t>(bytes.size(), len));
            std::copy_n(bytes.begin(), r.count, buf);
        }
        s_->changed.notify_all();
        return r;
    }

    OluTransfer writeOut(const uint8_t* bytes, uint32_t len, uint32_t) override {
        std::lock_guard<std::mutex> g(s_->lock);
        OluTransfer r{OluStatus::ok, len};
        if (!s_->outResults.empty()) {
            r = s_->outResults.front();
            s_->outResults.pop_front();
        }
        if (r.status == OluStatus::ok) s_->written.insert(s_->written.end(), bytes, bytes + r.count);
        return r;
    }

    void clearStall(OluPipe pipe) override {
        std::lock_guard<std::mutex> g(s_->lock);
        ++(pipe == OluPipe::in ? s_->inClears : s_->outClears);
        s_->changed.notify_all();
    }

    void abortIn() override {
        std::lock_guard<std::mutex> g(s_->lock);
        s_->aborted = true;
        s_->changed.notify_all();
    }

private:
    std::shared_ptr<PipeScript> s_;
};

// Opens a handle over a fresh scripted transport.
inline olu_dev_t* openScripted(const std::shared_ptr<PipeScript>& s) {
    int err = 99;
    olu_dev_t* dev = oluOpenOn(std::make_unique<TestTransport>(s), &err);
    return err == 0 ? dev : nullptr;
}

} // namespace orlix::test
