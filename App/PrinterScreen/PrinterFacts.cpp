// Every figure comes from the model, the print service and the job store at the moment of the call.
#include "App/PrinterScreen/PrinterFacts.hpp"

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix::PrinterFacts {

namespace {

// Turns one book entry into label, value and colour rows for two cards. Both functions ask the
// model for the entry's state and keep nothing between calls, so a card shows later changes only
// after calling again. A row without a colour of its own carries nullopt.
QString text(const std::string& s) { return QString::fromStdString(s); }
QString number(std::int64_t n) { return QString::number(n); }

// A held job counts too, so the port row shows the printing text for it as well.
bool moving(JobState state) {
    return state == JobState::sending || state == JobState::printing || state == JobState::held;
}

} // namespace

std::vector<FactCard::Row> printerRows(Model& m, const PrinterEntry& entry) {
    const PrinterState state = m.stateOf(entry);
    const auto today = m.today(entry.number);
    // An entry without a serial gets the unbound text in the label colour instead of a value.
    const bool unbound = entry.serial.empty();
    return {
        {L10n::t("spec.model"), QStringLiteral("Orlix"), std::nullopt},
        {L10n::t("spec.serial"), unbound ? L10n::t("printer.unbound") : text(entry.serial),
         unbound ? std::optional<QColor>(Zavren::factLabel) : std::nullopt},
        {L10n::t("spec.state"), L10n::cut(L10n::t(state.titleKey)), StateLooks::printer(state.kind).title},
        {L10n::t("spec.today"), L10n::t("printer.today.fmt", {number(today.jobs), number(today.sheets)}), std::nullopt},
    };
}

// Without a serial the model is not asked about cable or look, so the printer counts as not
// connected.
std::vector<FactCard::Row> cableRows(Model& m, const PrinterEntry& entry) {
    const PrinterState state = m.stateOf(entry);
    bool connected = false;
    std::optional<PrinterLook> look;
    if (!entry.serial.empty()) {
        connected = m.isConnected(entry.serial);
        look = m.look(entry.serial);
    }
    // Free is the fallback when none of the cases below applies. Their order decides: a missing
    // cable wins over a live job, and a moving job wins over busy. A connected printer that is
    // both printing and busy therefore shows printing.
    FactCard::Row port{L10n::t("spec.port"), L10n::t("spec.port.free"), std::nullopt};
    if (!connected) {
        port = {L10n::t("spec.port"), L10n::none(), Zavren::factLabel};
    } else if (state.live && moving(state.live->state)) {
        port = {L10n::t("spec.port"), L10n::t("spec.port.printing"), Zavren::purple};
    } else if ((look && look->busy) || (state.live && state.live->stateKey == "state.busy")) {
        // Busy can come from the printer's own look or from the live job's state key; either is
        // enough.
        port = {L10n::t("spec.port"), L10n::t("spec.port.busy"), Zavren::amberText};
    }
    return {
        {L10n::t("spec.winname"), text(entry.queueName), std::nullopt},
        {L10n::t("spec.usb.cable"), connected ? L10n::t("usb.connected") : L10n::t("usb.notconnected"),
         connected ? Zavren::goodText : Zavren::factLabel},
        port,
        {L10n::t("spec.waiting"), number(static_cast<std::int64_t>(m.jobsOf(entry.number).size())), std::nullopt},
    };
}

} // namespace orlix::PrinterFacts
