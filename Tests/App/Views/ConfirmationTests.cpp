// Every question before a destructive action defaults to Cancel: Return or Enter, whatever button has
// the keyboard focus, never confirms it, and nothing is removed, replaced or reset. One table over the
// questions, each opened by clicking through the window.
#include "Tests/App/PrinterScreen/PrinterTabKit.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "App/PrinterScreen/ListRow.hpp"
#include "App/PrinterScreen/ReplaceList.hpp"
#include "App/PrinterScreen/RoundIcon.hpp"
#include "App/Screens/SettingsScreen.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// The shown message box of the window, if one is open.
QMessageBox* openBox(QWidget& window) {
    // A box that was answered may still be a child of the window, so only a visible one counts.
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

} // namespace

// Builds a whole window for each case, so that no answer can affect the next. A Question pairs the
// clicks that lead to a message box with a check of the state its confirm button would change.
class Confirmations : public PrinterTab {
protected:
    struct Question {
        const char* name;
        int printers;                    // book entries, all bound and plugged in
        bool newPrinter;                 // a printer no entry holds is plugged in too
        std::function<void()> open;      // clicks through the window to the question
        QString confirm;                 // the text of the button that would do it
        std::function<bool()> untouched; // nothing was done
    };

    // Fills the model in full before start and showWindow, so the window first appears with the
    // printers, queues and settings of the question.
    void window(const Question& q) {
        makeViewsModel();
        // Two serials, so a question can ask for at most two printers; a third would read past the
        // array.
        const char* serials[] = {"AB12", "CD34"};
        for (int n = 1; n <= q.printers; ++n) printer(n, serials[n - 1], n == 1 ? "Desk" : "Shelf");
        // Attached without a book entry, which makes it the new printer that the replace question
        // offers.
        if (q.newPrinter) testPorts_->attach("EF56");
        queues(q.printers == 1 ? std::vector<std::int64_t>{1} : std::vector<std::int64_t>{1, 2});
        AppConfig config = model_->config();
        // A marker for the factory reset: it works only while 3 differs from the default darkness.
        config.darkness = 3;
        model_->setConfig(config);
        model_->saveConfig();
        start();
        showWindow();
    }

    SettingsScreen& settings() {
        shell_.setTab(Tab::settings);
        settle();
        // The listing of the queues has to end first; the refresh after it then draws the screen
        // from the finished list.
        runUntil([&] { return !model_->queuesListing(); });
        content_->refresh();
        settle();
        return *qobject_cast<SettingsScreen*>(content_->screen());
    }

    // Counting entries is not enough, since an unassigned printer could keep its entry and lose
    // only its serial. The runner must have run nothing either, which covers the queues.
    bool bookAsBefore(int printers) {
        const auto entries = model_->book()->all();
        if (static_cast<int>(entries.size()) != printers) return false;
        for (const auto& e : entries)
            if (e.serial.empty()) return false;
        return runner_.runs().empty();
    }
};

TEST_F(Confirmations, ReturnAndEnterNeverConfirmADestructiveAction) {
    const QString cancel = QStringLiteral("Cancel");
    // The functions only capture the fixture and run after window(q), so they reach the window and
    // model of the current case.
    const std::vector<Question> questions = {
        {"RemoveOneOfTwoPrinters", 2, false, [this] { click(showTab().currentCard()->removeButton(), QPoint(14, 12)); },
         QStringLiteral("Remove"), [this] { return bookAsBefore(2); }},
        {"UnassignTheLastPrinter", 1, false, [this] { click(showTab().currentCard()->removeButton(), QPoint(14, 12)); },
         QStringLiteral("Unassign"), [this] { return bookAsBefore(1); }},
        {"RemoveThePrinterQueues", 1, false, [this] { click(settings().removeButton()); }, QStringLiteral("Remove"),
         [this] { return bookAsBefore(1); }},
        {"RestoreFactorySettings", 1, false, [this] { click(settings().resetButton()); },
         QStringLiteral("Restore factory settings"), [this] { return model_->config().darkness == 3; }},
        {"ReplaceAnOldPrinter", 1, true,
         [this] {
             PrinterScreen& screen = showTab();
             const auto buttons = screen.newPrinterCard()->buttons("EF56");
             // A failed assertion leaves only this function, not the test; the missing message box
             // then stops the test further down.
             ASSERT_EQ(buttons.size(), 2u) << "add and replace";
             click(buttons.back());
             ReplaceList* list = screen.newPrinterCard()->replaceList();
             ASSERT_NE(list, nullptr);
             // Picks printer 1 as the one to replace. Confirming would give its entry another
             // serial, so the check looks for AB12.
             click(list->rows().front());
         },
         QStringLiteral("Replace"), [this] { return model_->book()->byNumber(1)->serial == "AB12"; }},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.name);
        // Qt has separate codes for the main Return key and the keypad's Enter. With two focus
        // states each question is asked four times, every time in a new window.
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            for (const bool focusOnConfirm : {false, true}) {
                window(q);
                q.open();
                QMessageBox* box = openBox(*window_);
                ASSERT_NE(box, nullptr);
                QAbstractButton* confirm = buttonOf(box, q.confirm);
                ASSERT_NE(confirm, nullptr) << buttonTexts(box).join(", ").toStdString();
                EXPECT_TRUE(box->defaultButton() && box->defaultButton()->text() == cancel) << "Cancel is the default";
                // The harder case: in a Qt dialog a focused push button normally takes Return in
                // place of the default button, which here would confirm.
                if (focusOnConfirm) confirm->setFocus(Qt::TabFocusReason);
                // The key goes where a real one would, to the widget with the focus, or to the box
                // if none has it.
                QWidget* focused = box->focusWidget() ? box->focusWidget() : box;
                QTest::keyClick(focused, key);
                settle();
                EXPECT_EQ(openBox(*window_), nullptr) << "the key answered the question with Cancel";
                // A closed box alone proves little, as confirming closes it too; only the
                // unchanged state shows that the answer was Cancel.
                EXPECT_TRUE(q.untouched()) << "key " << key << (focusOnConfirm ? ", confirm focused" : "");
                nextCase();
            }
        }
    }
}
