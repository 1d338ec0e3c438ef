// The facts of one printer as the printer tab's two cards show them (the printer card and the cable
// card), read from the model afresh at each call.
#pragma once

#include <vector>

#include <QColor>

#include "App/PrinterScreen/FactCard.hpp"
#include "OrlixCore/Service/PrinterEntry.hpp"
#include "OrlixCore/Service/PrinterState.hpp"

namespace orlix {

class Model;

namespace PrinterFacts {

// The printer card's rows: model, serial, state, today's jobs and sheets.
std::vector<FactCard::Row> printerRows(Model& m, const PrinterEntry& entry);
// The cable card's rows: name in print dialogs, cable, port, jobs waiting.
std::vector<FactCard::Row> cableRows(Model& m, const PrinterEntry& entry);

} // namespace PrinterFacts

} // namespace orlix
