// The rules of the status tab: which job is live, which failed job is offered for continuing, how the
// title and sub line are made, which colour stands for which state, and what the facts say.
#include "App/Model/Model.hpp"

#include "App/StatusScreen/StatusModel.hpp"

#include <algorithm>
#include <array>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

QString number(std::int64_t n) { return QString::number(n); }

// A held job still counts as live, so no failed job is offered while it waits.
bool isLive(JobState state) {
    return state == JobState::rendering || state == JobState::sending || state == JobState::printing ||
        state == JobState::held;
}

// How a job ended that leaves it worth continuing: the link went, the app stopped, the printer
// stopped answering or waited too long for a person.
bool continuable(const std::string& messageKey) {
    // Matched whole against the message key; a failure with any other key is not offered for
    // continuing.
    static const std::array<const char*, 4> keys = {"job.linklost", "job.interrupted", "job.stalled",
                                                    "job.heldtoolong"};
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return messageKey == k; });
}

// The printer's newest job, when it is a failed one worth continuing.
std::optional<JobRecord> candidate(const Model& m, std::int64_t printer) {
    // Relies on allJobs() giving the newest first: the first job of this printer decides. If that
    // one is not a failed job worth continuing, the search ends, so an older failure is no longer
    // offered once a later job exists.
    for (auto& job : m.allJobs()) {
        if (job.printer != printer) continue;
        if (job.state == JobState::failed && job.canContinue() && continuable(job.messageKey)) return std::move(job);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

StatusModel StatusModel::build(const Model& m) {
    StatusModel s;
    const std::optional<PrinterEntry> sel = m.selected();
    const PrinterState st = m.stateOf(sel);
    s.usb = sel && !sel->serial.empty() && m.isConnected(sel->serial);

    if (st.live && isLive(st.live->state)) s.live = st.live;

    std::optional<JobRecord> offered;
    if (!s.live && sel) offered = candidate(m, sel->number);

    s.title = L10n::cut(L10n::t(st.titleKey));
    if (st.hintKey) s.sub = L10n::tryT(*st.hintKey).value_or(QString());

    if (s.live) {
        const JobRecord& live = *s.live;
        const QString name = QString::fromStdString(live.name);
        if (st.kind == HeroKind::receiving || st.kind == HeroKind::printing) {
            // The page under way is one past those printed: with 2 of 5 printed the title gets 3
            // and 5. The minimum keeps it at 5 instead of 6 once all are printed. With no page
            // count the plain state title stands.
            if (live.pages >= 1)
                s.title = L10n::t("status.printing.n",
                                  {number(std::min(live.pagesPrinted + 1, live.pages)), number(live.pages)});
            else s.title = L10n::t(st.titleKey);
            s.sub = name;
            if (live.otherSize) s.sub += L10n::separator() + L10n::t("job.othersize");
        } else if (!s.sub.isEmpty()) {
            // Outside receiving and printing the name is only joined to a hint; without a hint the
            // sub line stays empty.
            s.sub += L10n::separator() + name;
        }
    }

    // A stopped job takes over the title, sub line and colour only when the printer is ready or
    // offline; in any other state the printer's own message stays. The offer is shown without USB
    // too, but continueEnabled is then false.
    if (offered && (st.kind == HeroKind::ready || st.kind == HeroKind::offline)) {
        s.stopped = offered;
        s.mode = HeroMode::error;
        s.accent = StateLooks::hero(s.mode).accent;
        s.continueEnabled = s.usb;
        s.title = L10n::cut(L10n::t(offered->messageKey));
        s.sub = L10n::t("status.stopped.sub", {number(offered->pagesPrinted), number(offered->pages)});
        if (const auto hint = L10n::tryT("hint." + offered->messageKey)) s.sub += QStringLiteral("  ") + *hint;
    } else {
        s.mode = heroModeOf(st.kind);
        s.accent = StateLooks::hero(s.mode).accent;
    }

    s.usbFlow = s.live && (s.live->state == JobState::sending || s.live->state == JobState::printing);

    // Without a selected printer the facts and the queue stay empty, while the title, mode and
    // colour are already set.
    if (!sel) return s;
    s.factsLeft.push_back({L10n::t("fact.printer"), QString::fromStdString(sel->queueName), Zavren::deep});
    if (!sel->serial.empty()) s.factsLeft.push_back({L10n::t("fact.serial"), QString::fromStdString(sel->serial), {}});
    std::optional<PrinterLook> look;
    if (!sel->serial.empty()) look = m.look(sel->serial);
    Fact usb{L10n::t("fact.usb"), {}, {}};
    // Busy counts only while the serial is connected, so a look that still says busy cannot hide
    // that the printer is not on USB.
    if (s.usb && look && look->busy) {
        usb.value = L10n::t("usb.inuse");
        usb.color = Zavren::busy;
    } else if (s.usb) {
        usb.value = L10n::t("usb.connected");
        usb.color = Zavren::goodText;
    } else {
        usb.value = L10n::t("usb.notconnected");
        usb.color = Zavren::factLabel;
    }
    s.factsRight.push_back(usb);
    const JobStore::Today today = m.today(sel->number);
    s.factsRight.push_back(
        {L10n::t("fact.today"), L10n::t("printer.today.fmt", {number(today.jobs), number(today.sheets)}), {}});
    s.queue = m.jobsOf(sel->number);
    return s;
}

} // namespace orlix
