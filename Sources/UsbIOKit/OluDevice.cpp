// An open handle: the reader thread that keeps the bulk IN pipe drained into the ring, reads with a
// steady-clock deadline, writes, and an orderly close. Independent of what carries the bytes.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "UsbIOKit/OluRing.hpp"
#include "UsbIOKit/OluTransport.hpp"
#include "UsbIOKit/UsbIOKit.hpp"

namespace orlix {

namespace {
constexpr uint32_t chunkBytes = 16384; // one bulk IN transfer
constexpr uint32_t readSliceMs = 100;  // a pending read notices olu_close within this time
// A pipe that stalls again right after being cleared is retried after a growing pause.
constexpr auto firstBackoff = std::chrono::milliseconds(10);
constexpr auto longestBackoff = std::chrono::milliseconds(500);
} // namespace

// One open printer interface. The mutex guards everything from `ring` down.
struct olu_dev {
    std::unique_ptr<OluTransport> transport; // the claimed interface with its two bulk pipes
    bool running = false;                    // set while the reader thread exists
    std::thread reader;                      // keeps reading the IN pipe into the ring
    std::mutex lock;
    std::condition_variable changed; // broadcast on a new chunk, on `dead` and on `stop`
    OluRing ring;                    // received chunks not yet handed out
    bool stop = false;               // set by olu_close to end the reader
    bool dead = false;               // set by the reader when the IN pipe failed for good
};

namespace {

void readerMain(olu_dev_t* dev) {
    pthread_setname_np(pthread_self(), "olu reader");
    auto buf = std::make_unique<uint8_t[]>(chunkBytes);
    int stallsInARow = 0;
    for (;;) {
        // The read runs without the lock so olu_close can stop it while it is pending.
        const OluTransfer r = dev->transport->readIn(buf.get(), chunkBytes, readSliceMs);
        std::unique_lock<std::mutex> g(dev->lock);
        if (dev->stop) break;
        if (r.count > 0 && (r.status == OluStatus::ok || r.status == OluStatus::timedOut)) {
            dev->ring.push(buf.get(), r.count);
            dev->changed.notify_all();
        }
        if (r.status == OluStatus::ok || r.status == OluStatus::timedOut) {
            stallsInARow = 0;
            continue;
        }
        if (r.status == OluStatus::stalled) {
            ++stallsInARow;
            if (stallsInARow > 1) {
                auto pause = firstBackoff * (1 << std::min(stallsInARow - 2, 6));
                pause = std::min<std::chrono::milliseconds>(pause, longestBackoff);
                if (dev->changed.wait_for(g, pause, [dev] { return dev->stop; })) break;
            }
            g.unlock();
            dev->transport->clearStall(OluPipe::in);
            continue;
        }
        dev->dead = true;
        dev->changed.notify_all();
        break;
    }
}

} // namespace

olu_dev_t* oluOpenOn(std::unique_ptr<OluTransport> transport, int* err) {
    *err = OLU_ERR_FAILED;
    if (!transport) return nullptr;
    auto dev = std::make_unique<olu_dev>();
    dev->transport = std::move(transport);
    dev->running = true;
    try {
        dev->reader = std::thread(readerMain, dev.get());
    } catch (const std::system_error&) {
        dev->running = false;
        return nullptr;
    }
    *err = 0;
    return dev.release();
}

int olu_read(olu_dev_t* dev, void* buf, uint32_t len, uint32_t ms) {
    if (dev == nullptr || !dev->running) return OLU_ERR_FAILED;
    // A steady deadline: a change of the time of day neither cuts the wait short nor stretches it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> g(dev->lock);
    while (dev->ring.empty()) {
        if (dev->dead) return OLU_ERR_FAILED;
        if (dev->changed.wait_until(g, deadline) == std::cv_status::timeout && dev->ring.empty()) {
            return dev->dead ? OLU_ERR_FAILED : OLU_ERR_TIMEOUT;
        }
    }
    return static_cast<int>(dev->ring.take(static_cast<uint8_t*>(buf), len));
}

int olu_write(olu_dev_t* dev, const void* bytes, uint32_t len, uint32_t ms) {
    if (dev == nullptr || !dev->transport) return OLU_ERR_FAILED;
    const OluTransfer r = dev->transport->writeOut(static_cast<const uint8_t*>(bytes), len, ms);
    switch (r.status) {
    case OluStatus::ok: return r.count == len ? 0 : OLU_ERR_FAILED;
    case OluStatus::timedOut: return OLU_ERR_TIMEOUT;
    case OluStatus::stalled: dev->transport->clearStall(OluPipe::out); return OLU_ERR_FAILED;
    default: return OLU_ERR_FAILED;
    }
}

void olu_close(olu_dev_t* dev) {
    if (dev == nullptr) return;
    if (dev->running) {
        {
            std::lock_guard<std::mutex> g(dev->lock);
            dev->stop = true;
            dev->changed.notify_all();
        }
        dev->transport->abortIn();
        dev->reader.join();
        dev->running = false;
    }
    dev->transport.reset();
    dev->ring.clear();
    delete dev;
}

} // namespace orlix
