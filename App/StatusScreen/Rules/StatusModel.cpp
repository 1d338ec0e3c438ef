// The rules of the status tab: which job is live, which failed job is offered for continuing, how the
// title and sub line are made, which mode stands for which state, and what the facts say.
#include "App/StatusScreen/Rules/StatusModel.hpp"

#include <algorithm>
#include <array>

#include "App/L10n/Localisation.hpp"
#include "App/L10n/Texts.hpp"

namespace orlix {

namespace {

std::string number(std::int64_t n) { return std::to_string(n); }

bool isLive(JobState state) {
    return state == JobState::rendering || state == JobState::sending || state == JobState::printing ||
        state == JobState::held;
}

// How a job ended that leaves it worth continuing: the link went, the app stopped, the printer
// stopped answering or waited too long for a person.
bool continuable(const std::string& messageKey) {
    static const std::array<const char*, 4> keys = {"job.linklost", "job.interrupted", "job.stalled",
                                                    "job.heldtoolong"};
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return messageKey == k; });
}

// The printer's newest job, when it is a failed one worth continuing.
std::optional<JobRecord> candidate(const std::vector<JobRecord>& jobs, std::int64_t printer) {
    for (const JobRecord& job : jobs) {
        if (job.printer != printer) continue;
        if (job.state == JobState::failed && job.canContinue() && continuable(job.messageKey)) return job;
        return std::nullopt;
    }
    return std::nullopt;
}

std::string cut(const std::string& text) { return std::string(Texts::cut(text)); }

// The title and sub line of the state, with the live job's pages and name.
void describeState(StatusModel& s, const PrinterState& st, const Localisation& texts) {
    s.title = cut(texts.t(st.titleKey));
    if (st.hintKey) s.sub = texts.tryT(*st.hintKey).value_or(std::string());
    if (!s.live) return;
    const JobRecord& live = *s.live;
    const std::string separator(Texts::separator);
    if (st.kind == HeroKind::receiving || st.kind == HeroKind::printing) {
        if (live.pages >= 1)
            s.title = Texts::fill(texts.t("status.printing.n"),
                                  {number(std::min(live.pagesPrinted + 1, live.pages)), number(live.pages)});
        else s.title = texts.t(st.titleKey);
        s.sub = live.name;
        if (live.otherSize) s.sub += separator + texts.t("job.othersize");
    } else if (!s.sub.empty()) {
        s.sub += separator + live.name;
    }
}

// A stopped job offered for continuing takes the card: the error mode, its reason and its sheets.
void offerStopped(StatusModel& s, const JobRecord& offered, const Localisation& texts) {
    s.stopped = offered;
    s.mode = HeroMode::error;
    s.continueEnabled = s.usb;
    s.title = cut(texts.t(offered.messageKey));
    s.sub = Texts::fill(texts.t("status.stopped.sub"), {number(offered.pagesPrinted), number(offered.pages)});
    if (const auto hint = texts.tryT("hint." + offered.messageKey)) s.sub += "  " + *hint;
}

// The facts on both sides of the picture.
void addFacts(StatusModel& s, const StatusInputs& in, const Localisation& texts) {
    const PrinterEntry& sel = *in.selected;
    s.factsLeft.push_back({texts.t("fact.printer"), sel.queueName, FactTone::name});
    if (!sel.serial.empty()) s.factsLeft.push_back({texts.t("fact.serial"), sel.serial, FactTone::plain});
    Fact usb{texts.t("fact.usb"), {}, FactTone::plain};
    if (s.usb && in.look && in.look->busy) usb = {usb.label, texts.t("usb.inuse"), FactTone::inUse};
    else if (s.usb) usb = {usb.label, texts.t("usb.connected"), FactTone::connected};
    else usb = {usb.label, texts.t("usb.notconnected"), FactTone::unplugged};
    s.factsRight.push_back(usb);
    s.factsRight.push_back({texts.t("fact.today"),
                            Texts::fill(texts.t("printer.today.fmt"), {number(in.today.jobs), number(in.today.sheets)}),
                            FactTone::plain});
}

} // namespace

StatusModel StatusModel::build(const StatusInputs& in, const Localisation& texts) {
    StatusModel s;
    const PrinterState& st = in.state;
    s.usb = in.usb;
    if (st.live && isLive(st.live->state)) s.live = st.live;
    std::optional<JobRecord> offered;
    if (!s.live && in.selected) offered = candidate(in.jobs, in.selected->number);

    describeState(s, st, texts);
    if (offered && (st.kind == HeroKind::ready || st.kind == HeroKind::offline)) offerStopped(s, *offered, texts);
    else s.mode = heroModeOf(st.kind);
    s.usbFlow = s.live && (s.live->state == JobState::sending || s.live->state == JobState::printing);

    if (!in.selected) return s;
    addFacts(s, in, texts);
    s.queue = in.queue;
    return s;
}

} // namespace orlix
