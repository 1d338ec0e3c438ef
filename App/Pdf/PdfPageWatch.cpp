// A page watch: the cancel's watch and the time limit's timer thread, both ending in orlix_pdf_stop.
#include "App/Pdf/PdfPageWatch.hpp"

#include "App/Pdf/PdfGlue.h"
#include "OrlixCore/Job/PageLimits.hpp"

namespace orlix {

PdfPageWatch::PdfPageWatch(orlix_pdf* doc, const CancelFlag* cancel, std::chrono::milliseconds limit)
    : doc_(doc), cancel_(cancel) {
    // Comes before the timer and the cancel's watch start, since a later resume could wipe out a
    // stop they had just raised.
    orlix_pdf_resume(doc_);
    timer_ = std::thread([this, limit] { time(limit); });
    if (cancel_) {
        watch_ = cancel_->watch([doc] { orlix_pdf_stop(doc); });
    }
}

PdfPageWatch::~PdfPageWatch() {
    watch_ = CancelFlag::Watch();
    {
        // Set under the lock, so the timer cannot miss the wake between testing the flag and going
        // to sleep.
        std::lock_guard<std::mutex> g(lock_);
        ended_ = true;
    }
    wake_.notify_all();
    timer_.join();
}

void PdfPageWatch::time(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> l(lock_);
    if (wake_.wait_for(l, limit, [this] { return ended_; })) {
        return;
    }
    // Set before the stop, so check() finds it once the stopped page returns.
    late_ = true;
    l.unlock();
    orlix_pdf_stop(doc_);
}

void PdfPageWatch::check(int64_t index, int code) const {
    // A page that finished counts, even when the limit or a cancel came just as it ended.
    if (code == ORLIX_PDF_OK) {
        return;
    }
    if (cancel_ && cancel_->isCanceled()) {
        throw PageCanceled(index);
    }
    bool late = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        late = late_;
    }
    if (late || code == ORLIX_PDF_TOO_BIG) {
        throw PageTooComplex(index);
    }
}

} // namespace orlix
