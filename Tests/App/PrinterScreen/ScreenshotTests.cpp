// Screenshots of the printer tab in English and Arabic, written for CI and looked at by people: each
// state of the screen, the picker, the new-printer card, the replace list and the rename sheet.
#include "PrinterTabKit.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "App/Overlays/Overlay.hpp"
#include "App/PrinterScreen/PickerList.hpp"
#include "App/PrinterScreen/RenameSheet.hpp"
#include "App/PrinterScreen/ReplaceList.hpp"
#include "App/PrinterScreen/ListRow.hpp"
#include "App/PrinterScreen/NewPrinterCard.hpp"

using namespace orlix;
using namespace orlix::views;

TEST_F(PrinterTab, ScreenshotsOfEachStateInEnglishAndArabic) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        auto shot = [&](const char* name) {
            settle();
            const QString path = screenshot(*window_, QStringLiteral("printer-%1-%2").arg(name, lang));
            QImage written;
            EXPECT_TRUE(written.load(path)) << path.toStdString();
        };
        // No printer yet.
        makeViewsModel();
        start();
        L10n::shared().setLanguage(language);
        showTab();
        shot("none");
        nextCase();

        // Three printers, the shown one missing in CUPS.
        makeViewsModel();
        printer(1, "AB12", "Desk");
        printer(2, "CD34", "Front Hall");
        model_->book()->put(3, "Spare", "");
        queues({2, 3});
        start();
        L10n::shared().setLanguage(language);
        showTab();
        shot("missing");
        nextCase();

        // Two printers, two new ones plugged in, the facts of the shown one; then the picker and the sheet.
        makeViewsModel();
        printer(1, "AB12", "Desk");
        printer(2, "CD34", "Front Hall");
        testPorts_->attach("NEW1");
        testPorts_->attach("NEW2");
        queues({1, 2});
        start();
        L10n::shared().setLanguage(language);
        PrinterScreen& screen = showTab();
        shot("facts-and-new");
        click(screen.currentCard()->nameButton());
        shot("picker");
        screen.setPicker(false);
        RoundIcon* pencil = screen.currentCard()->renameButton();
        click(pencil, pencil->circle().center().toPoint());
        ASSERT_NE(screen.renameSheet(), nullptr);
        screen.renameSheet()->field()->setText("Front hall");
        shot("rename");
        click(screen.renameSheet()->cancelButton());
        nextCase();

        // One new printer and no waiting entry: the replace list.
        makeViewsModel();
        printer(1, "AB12", "Desk");
        testPorts_->attach("NEW1");
        queues({1});
        start();
        L10n::shared().setLanguage(language);
        PrinterScreen& again = showTab();
        click(again.newPrinterCard()->buttons("NEW1")[1]);
        shot("replace");
        ReplaceList* list = again.newPrinterCard()->replaceList();
        ASSERT_NE(list, nullptr);
        click(list->row(1));
        QMessageBox* ask = shown(list->confirmation());
        ASSERT_NE(ask, nullptr);
        screenshot(*ask, QStringLiteral("printer-replace-ask-%1").arg(lang));
        answer(ask, L10n::t("dialog.cancel"));
        nextCase();
    }
}
