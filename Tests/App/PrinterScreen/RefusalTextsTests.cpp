// The two refusals of the model's own (a set-up asked for while another runs, a hundredth printer)
// reach the person in their language, like every other text, in all nine languages.
#include "PrinterTabKit.hpp"

#include <gtest/gtest.h>

#include "App/L10n/Strings.hpp"
#include "App/PrinterScreen/RoundIcon.hpp"

using namespace orlix;
using namespace orlix::views;

class RefusalTexts : public PrinterTab {};

TEST_F(RefusalTexts, AreShownInTheLanguageOfTheWindow) {
    for (const auto& language : L10n::languages()) {
        const QString code = QString::fromUtf8(language.code.data(), static_cast<qsizetype>(language.code.size()));
        SCOPED_TRACE(code.toStdString());
        // Another set-up still runs: removing a printer is refused.
        makeViewsModel();
        printer(1, "AB12", "Desk");
        printer(2, "CD34", "Shelf");
        queues({1, 2});
        start();
        L10n::shared().setLanguage(code);
        PrinterScreen& screen = showTab();
        runner_.hold();
        bool installed = false;
        model_->install([&](SetupResult) { installed = true; });
        ASSERT_TRUE(model_->setupRunning());
        click(screen.currentCard()->removeButton(), QPoint(14, 12));
        QMessageBox* box = shown(screen.removeBox());
        ASSERT_NE(box, nullptr);
        answer(box, L10n::t("printer.remove.yes"));
        ASSERT_TRUE(runUntil([&] { return screen.message().has_value(); }));
        const QString busy = L10n::t("setup.failed") + "\n" + L10n::t("setup.busy");
        EXPECT_EQ(*screen.message(), busy);
        if (code != "en") {
            EXPECT_FALSE(screen.message()->contains(QString::fromLatin1(Model::busyText)));
        }
        screen.setMessage(std::nullopt);
        runner_.release();
        ASSERT_TRUE(runUntil([&] { return installed; }));
        nextCase();

        // Ninety-nine printers: a new one cannot be added.
        makeViewsModel();
        for (int n = 1; n <= 99; ++n) model_->book()->put(n, "Printer " + std::to_string(n), "P" + std::to_string(n));
        testPorts_->attach("NEW1");
        start();
        L10n::shared().setLanguage(code);
        PrinterScreen& full = showTab();
        const auto buttons = full.newPrinterCard()->buttons("NEW1");
        ASSERT_FALSE(buttons.empty());
        click(buttons.front()); // Add
        ASSERT_TRUE(runUntil([&] { return full.message().has_value(); }));
        EXPECT_EQ(*full.message(), L10n::t("setup.failed") + "\n" + L10n::t("setup.full"));
        nextCase();
    }
}
