// The test printer as a real-time byte pipe: its clock follows the steady clock, writes go straight
// in, and a read waits in real time for what the printer answers. Shared by every handle the simulated
// USB layer opens, so the printer keeps its state across ports, as a real one does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Tests/Support/TestPrinter.hpp"
#include "UsbIOKit/OluTransport.hpp"

namespace orlix::SimUsb {

class RealTimePrinter {
public:
    // pageDir: where decoded pages are written as PBM files ("page-0001.pbm", ...); empty for none.
    RealTimePrinter(TestPrinterConfig config, std::string pageDir);

    void script(const FaultScript& f);
    void script(const LinkFault& f);

    OluTransfer write(const uint8_t* bytes, uint32_t len);
    // Waits up to ms for the printer's next answer; `abort` (read under the printer's lock) ends the
    // wait early, and wakeAll() makes a waiting read look at it.
    OluTransfer read(uint8_t* buf, uint32_t len, uint32_t ms, const bool& abort);
    void wakeAll();

    // Under the printer's lock: what the tests check.
    std::vector<PrintedPage> printed();
    std::vector<std::string> violations();
    std::vector<std::string> names();
    std::mutex& lock() { return lock_; }

private:
    void advance(); // moves the printer's clock to now; lock held
    void emitNewPages();

    TestPrinter core_;
    std::chrono::steady_clock::time_point start_; // the printer's time 0
    std::string pageDir_;
    size_t pagesWritten_ = 0;    // printed pages already written as files
    size_t violationsShown_ = 0; // host-rule violations already reported on stderr
    std::mutex lock_;            // guards everything above
    std::condition_variable changed_;
};

} // namespace orlix::SimUsb
