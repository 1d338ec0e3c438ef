// The rules of the rows, in the order they apply.
#include "App/Overlays/JobRowText.hpp"

#include "App/L10n/Qt/L10n.hpp"
#include "OrlixCore/Service/NoticeCenter.hpp"

namespace orlix::JobRowText {

// A state key decides the text first; without one, a sending or printing job shows its pages, and
// the rest show the state's own word.
QString status(const JobRecord& j) {
    const QString pages =
        j.pages >= 1 ? L10n::t("status.pages", {QString::number(j.pagesPrinted), QString::number(j.pages)}) : QString();
    QString line;
    if (!j.stateKey.empty()) {
        line = L10n::cut(L10n::t(j.stateKey));
        // A queued job with a state key shows no page count.
        if (!pages.isEmpty() && j.state != JobState::queued) line += L10n::separator() + pages;
    } else if ((j.state == JobState::sending || j.state == JobState::printing) && !pages.isEmpty()) {
        line = pages;
    } else {
        // Also reached by a printing job whose page total is below 1.
        line = L10n::t("job." + std::string(rawValue(j.state)));
    }
    if (j.otherSize) line += L10n::separator() + L10n::t("job.othersize");
    return line;
}

bool needsHand(const JobRecord& j) { return NoticeCenter::needsHand(j.stateKey); }

Stopped stopped(const JobRecord& r) {
    Stopped s;
    // The fallback key serves the hint too, which is then looked up as "hint.job.failed".
    const std::string key = r.messageKey.empty() ? std::string("job.failed") : r.messageKey;
    s.reason = L10n::cut(L10n::t(key));
    if (r.pages >= 1)
        s.sheets =
            L10n::separator() + L10n::t("job.outof", {QString::number(r.pagesPrinted), QString::number(r.pages)});
    if (const auto hint = L10n::tryT("hint." + key)) s.hint = *hint;
    // The title names the next page: after 3 printed pages it offers 4. With none printed there is
    // no title, even if canContinue() is true.
    if (r.canContinue() && r.pagesPrinted > 0)
        s.continueTitle = L10n::t("job.continue", {QString::number(r.pagesPrinted + 1)});
    s.printAgain = r.canPrintAgain();
    return s;
}

} // namespace orlix::JobRowText
