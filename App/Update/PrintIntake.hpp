// What an installation needs of the print service: hold back new jobs, and know when nothing is
// unfinished. A narrow seam, so the updater neither owns nor includes the service.
#pragma once

#include <memory>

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

// Any service with those three members, held for as long as the updater needs it.
template <class Service>
class PrintIntakeOf final : public PrintIntake {
public:
    explicit PrintIntakeOf(std::shared_ptr<Service> service) : service_(std::move(service)) {}
    void pauseIntake() override { service_->pauseIntake(); }
    void resumeIntake() override { service_->resumeIntake(); }
    bool isIdle() const override { return service_->isIdle(); }

private:
    std::shared_ptr<Service> service_;
};

} // namespace orlix
