// What an installation needs of the print service: hold back new jobs, and know when nothing is
// unfinished. A narrow seam, so the updater neither owns nor includes the service.
#pragma once

namespace orlix {

class PrintIntake {
public:
    virtual ~PrintIntake() = default;
    // Workers take no further queued job; submission goes on.
    virtual void pauseIntake() = 0;
    virtual void resumeIntake() = 0;
    // No unfinished job in the job store.
    virtual bool isIdle() const = 0;
};

} // namespace orlix
