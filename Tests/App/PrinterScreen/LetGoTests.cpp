// A printer the person takes away from its queue (Unassign on the last printer, Remove on one of
// several) stays away while it stays plugged in: the USB watch, passing every two seconds, does not
// bind it again behind their back. Picking it on the new-printer card binds it; unplugging and
// plugging it in again lets the watch bind it by itself as it does any printer.
#include "PrinterTabKit.hpp"

#include <gtest/gtest.h>

#include "App/PrinterScreen/RoundIcon.hpp"

using namespace orlix;
using namespace orlix::views;

class LetGo : public PrinterTab {
protected:
    // Passes of the USB watch, each followed by the window's refresh.
    void watchPasses(int n) {
        for (int i = 0; i < n; ++i) {
            model_->service()->tickUsb();
            settle();
        }
    }
    std::string serialOf(std::int64_t number) { return model_->book()->byNumber(number).value().serial; }
    bool newPrinterNotice() {
        for (const auto& n : model_->bell()->all())
            if (n.kind == NoticeKind::newPrinter) return true;
        return false;
    }
};

TEST_F(LetGo, APrinterTakenAwayIsNotBoundAgainUntilPickedOrPluggedInAgain) {
    struct Case {
        const char* name;
        bool two;           // printer 2, bound to CD34, is the one removed; printer 1 waits for a printer
        QString confirm;    // the question's button
        std::int64_t taken; // the entry that loses its printer
        std::string serial; // that printer's serial
        std::int64_t waits; // the entry the watch would give it to
    };
    const Case cases[] = {
        {"UnassignTheLastPrinter", false, QStringLiteral("Unassign"), 1, "AB12", 1},
        {"RemoveOneOfTwo", true, QStringLiteral("Remove"), 2, "CD34", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeViewsModel();
        if (c.two) {
            model_->book()->put(1, "Desk", "");
            printer(2, "CD34", "Shelf");
            queues({1, 2});
        } else {
            printer(1, "AB12", "Desk");
            queues({1});
        }
        start();
        model_->select(*model_->book()->byNumber(c.taken));
        PrinterScreen& screen = showTab();
        click(screen.currentCard()->removeButton(), QPoint(14, 12));
        QMessageBox* box = shown(screen.removeBox());
        ASSERT_NE(box, nullptr);
        answer(box, c.confirm);
        ASSERT_TRUE(runUntil([&] { return !model_->book()->byNumber(c.taken) || serialOf(c.taken).empty(); }));

        // Ten passes of the watch with the printer still plugged in: it stays unbound, is offered on the
        // new-printer card, and nobody is told about a "new" printer.
        watchPasses(10);
        EXPECT_EQ(serialOf(c.waits), "") << "the watch bound the printer the person took away";
        EXPECT_EQ(model_->unknown(), std::vector<std::string>{c.serial});
        EXPECT_FALSE(newPrinterNotice());
        PrinterScreen& again = *content_->printerScreen();
        ASSERT_TRUE(again.newPrinterCard()->isVisible());
        const auto buttons = again.newPrinterCard()->buttons(c.serial);
        ASSERT_EQ(buttons.size(), 2u) << "use for the waiting printer, add";

        // Picked on the card: bound, and it stays bound.
        click(buttons.front());
        EXPECT_EQ(serialOf(c.waits), c.serial);
        watchPasses(2);
        EXPECT_EQ(serialOf(c.waits), c.serial);

        // Taken away again, then unplugged and plugged in again: the watch binds it as any printer.
        model_->select(*model_->book()->byNumber(c.waits));
        settle();
        bool done = false;
        model_->remove(c.waits, [&](SetupResult) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        if (!c.two) {
            watchPasses(3);
            EXPECT_EQ(serialOf(c.waits), "");
            testPorts_->detach(c.serial);
            watchPasses(1);
            testPorts_->attach(c.serial);
            watchPasses(1);
            EXPECT_EQ(serialOf(c.waits), c.serial) << "plugged in again: bound by the watch as before";
        }
        nextCase();
    }
}
