// What a printer job reports while it runs and how it ended; shared by the engine, the print service
// and the application.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "OrlixCore/Capt/CaptCondition.hpp"

namespace orlix {

enum class CaptPhase { waiting, sending, printing, held };

enum class CaptOutcome { printed, canceled, failed, serviceError, linkLost };

enum class CaptFailure { none, neverReady, notUnlocked, stoppedMoving, heldTooLong, pageTooLarge, pageUnavailable };

// Case names; they are also the stored texts.
std::string_view rawValue(CaptOutcome outcome);
std::string_view rawValue(CaptFailure failure);
std::optional<CaptOutcome> captOutcomeFromRaw(std::string_view raw);
std::optional<CaptFailure> captFailureFromRaw(std::string_view raw);

struct CaptProgress {
    CaptPhase phase = CaptPhase::waiting;
    int pagesSent = 0;                      // pages of this job handed to the printer, never above pages
    int pagesDone = 0;                      // pages known to be printed
    int pages = 0;                          // pages of this job
    std::optional<CaptCondition> condition; // absent when the report is about sending
    int64_t bytes = 0;                      // bytes sent to the printer so far

    friend bool operator==(const CaptProgress&, const CaptProgress&) = default;
};

// The failing unit of a result that is no service error, and the units a service error may name.
inline constexpr uint8_t noServiceUnit = 0xFF;
inline constexpr uint8_t fuserUnit = 0;
inline constexpr uint8_t laserScannerUnit = 1;

struct CaptResult {
    CaptOutcome outcome = CaptOutcome::failed;
    CaptFailure failure = CaptFailure::none; // none unless the outcome is failed
    int pagesDone = 0;
    int pagesFired = 0;
    uint8_t serviceUnit = noServiceUnit; // the failing unit after a service error
    int64_t bytes = 0;
    std::string detail; // an English sentence for the log and the job record
};

} // namespace orlix
