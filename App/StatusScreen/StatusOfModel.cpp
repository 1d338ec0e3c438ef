/*
 * Gathers what the model says now of the selected printer into one set of inputs and hands it to
 * the rules with the language state. With no printer selected, only the selection and state are
 * filled.
 */
#include "App/StatusScreen/StatusOfModel.hpp"

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"

namespace orlix {

StatusModel statusOf(const Model& m) {
    StatusInputs in;
    in.selected = m.selected();
    in.state = m.stateOf(in.selected);
    if (in.selected) {
        const PrinterEntry& sel = *in.selected;
        in.usb = !sel.serial.empty() && m.isConnected(sel.serial);
        if (!sel.serial.empty()) in.look = m.look(sel.serial);
        in.jobs = m.allJobs();
        in.today = m.today(sel.number);
        in.queue = m.jobsOf(sel.number);
    }
    return StatusModel::build(in, L10n::shared().state());
}

} // namespace orlix
