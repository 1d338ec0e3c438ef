// What may stop a PDF page midway: the job's cancel and the page's time limit. A watch lives while one
// page is loaded and drawn; either stop reaches MuPDF at once through orlix_pdf_stop, and the watch
// then tells which error the cut-short page ends with.
#pragma once

#include "OrlixCore/Capt/CancelFlag.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct orlix_pdf;

namespace orlix {

class PdfPageWatch {
public:
    // Clears the document's previous stop, then watches `cancel` (when given) and the time from now.
    PdfPageWatch(orlix_pdf* doc, const CancelFlag* cancel, std::chrono::milliseconds limit);
    ~PdfPageWatch();
    PdfPageWatch(const PdfPageWatch&) = delete;
    PdfPageWatch& operator=(const PdfPageWatch&) = delete;

    // For page `index` whose loading or drawing ended with the glue's `code`: throws PageCanceled when
    // the cancel was raised, PageTooComplex when the page ran out of time or memory; otherwise returns
    // and the failure is the caller's to name.
    void check(int64_t index, int code) const;

private:
    void time(std::chrono::milliseconds limit);

    orlix_pdf* doc_;               // the document stopped
    const CancelFlag* cancel_;     // the job's cancel, or none
    mutable std::mutex lock_;      // guards the two flags below
    std::condition_variable wake_; // ends the timer's wait when the page ends
    bool ended_ = false;           // the page is over: the timer has nothing left to stop
    bool late_ = false;            // the time limit passed and stopped the page
    std::thread timer_;            // waits out the limit
    CancelFlag::Watch watch_;      // the cancel's way to the document
};

} // namespace orlix
