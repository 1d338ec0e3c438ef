// One pass of the USB presence watch: who is plugged in, who left, and what the printer book advises
// for printers it does not know yet.
#include <set>

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/PrintService.hpp"

namespace orlix {

void PrintService::tickUsb() {
    std::vector<std::string> serials;
    try {
        serials = ports->connected();
    } catch (const std::exception& e) {
        Log::warn(std::string("usb: cannot list the printers: ") + e.what());
        return;
    } catch (...) {
        Log::warn("usb: cannot list the printers: unknown error");
        return;
    }
    for (auto& s : serials) s = PrinterBook::upper(s);

    bool changed = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        const std::set<std::string> now(serials.begin(), serials.end());
        changed = now != connectedSet_;
        for (const auto& s : now)
            if (connectedSet_.count(s) == 0) Log::info("usb: printer " + s + " plugged in");
        for (const auto& s : connectedSet_) {
            if (now.count(s) != 0) continue;
            Log::info("usb: printer " + s + " unplugged");
            looks_[s] = PrinterLook(s, false, std::nullopt, false, clock->now());
        }
        connectedSet_ = now;
        // A printer let go stays so until it is unplugged (or the person binds it again).
        std::erase_if(letGo_, [&now](const std::string& s) { return now.count(s) == 0; });
        // The book is advised only about the printers nobody let go.
        std::erase_if(serials, [this](const std::string& s) { return letGo_.count(s) != 0; });
    }

    const BindingAdvice advice = book->advise(serials);
    for (const auto& [serial, number] : advice.autoBind) {
        // Let go while the book was being asked: the entry lost it after it was let go (the model lets
        // go first), so the book saw it free only because of that.
        if (wasLetGo(serial)) continue;
        book->bind(number, serial);
        notices->newPrinterHandled(serial);
    }
    if (!advice.autoBind.empty()) changed = true;
    for (const auto& serial : advice.newPrinters) notices->onNewPrinter(serial);
    if (advice.askWhich && bindingNeeded) {
        std::vector<std::string> unbound;
        for (const auto& s : serials)
            if (!book->bySerial(s)) unbound.push_back(s);
        bindingNeeded(unbound);
    }
    if (changed) notifyPrintersChanged();
}

} // namespace orlix
