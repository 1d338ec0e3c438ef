// The printer tab's test kit: the window on tab 1 through the real model on test printers, the CUPS
// queues the fake lpstat lists, and the alerts found and answered by clicking their buttons.
#pragma once

#include "Tests/App/Views/ViewsKit.hpp"

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "App/PrinterScreen/CurrentCard.hpp"
#include "App/PrinterScreen/FactCard.hpp"
#include "App/PrinterScreen/FilledIcon.hpp"
#include "App/PrinterScreen/InstallCard.hpp"
#include "App/PrinterScreen/NewPrinterCard.hpp"
#include "App/PrinterScreen/PrinterScreen.hpp"
#include "App/PrinterScreen/RoundIcon.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"

namespace orlix::views {

inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrinterTab : public ViewsTest {
protected:
    // The queues of these printer numbers exist in CUPS.
    void queues(const std::vector<std::int64_t>& numbers) {
        std::vector<std::string> names;
        for (const auto n : numbers) names.push_back(AppPaths::cupsName(n));
        setQueues(names);
        cups_->dropCache();
    }

    // The window on the printer tab, once the queue list asked for by its first drawing has come.
    PrinterScreen& showTab() {
        if (!content_) showWindow();
        shell_.setTab(Tab::printer);
        settle();
        EXPECT_TRUE(runUntil([&] { return !model_->queuesListing(); }));
        settle();
        PrinterScreen* screen = content_->printerScreen();
        EXPECT_NE(screen, nullptr);
        return *screen;
    }

    // The message box once it shows.
    static QMessageBox* shown(const QPointer<QMessageBox>& box) {
        runUntil([&] { return box && box->isVisible(); }, std::chrono::seconds(10));
        return box && box->isVisible() ? box.data() : nullptr;
    }

    // Clicks the button of a message box with this text.
    static void answer(QMessageBox* box, const QString& text) {
        ASSERT_NE(box, nullptr);
        for (auto* b : box->buttons()) {
            if (b->text() == text) {
                click(b);
                return;
            }
        }
        FAIL() << "no button " << text.toStdString();
    }

    // The texts of a message box's buttons, sorted (the platform orders them by role).
    static QStringList buttonTexts(QMessageBox* box) {
        QStringList texts;
        for (auto* b : box->buttons()) texts << b->text();
        texts.sort();
        return texts;
    }
    static QAbstractButton* buttonOf(QMessageBox* box, const QString& text) {
        for (auto* b : box->buttons())
            if (b->text() == text) return b;
        return nullptr;
    }

    // Ends one case of a table: window, model, printers, files and the lister start afresh.
    void nextCase() {
        window_.reset();
        content_ = nullptr;
        settle();
        if (model_) model_->service()->stopAll();
        testPorts_->releaseAll();
        model_.reset();
        settle();
        std::filesystem::remove(AppPaths::printersFile());
        std::filesystem::remove(AppPaths::configFile());
        testPorts_ = std::make_shared<test::TestPorts>();
        cups_->tools().listerPath = test::writeFakeLpstat(dir_ / "cups").string();
        cups_->tools().listerLimit = Cups::listerTimeLimit;
        setQueues({});
        cups_->dropCache();
        runner_.answer({true, 0, ""});
        shell_.setTab(Tab::status);
        L10n::shared().setLanguage("en");
    }

    // Answers the administrator runs as told from now on.
    void adminAnswers(int exitCode, const std::string& text = {}) { runner_.answer({true, exitCode, text}); }

    // How a change that asks for the administrator can end: done, declined (126) or failed with
    // `error`, and the alert each shows, if any.
    struct AdminOutcome {
        const char* name;
        int exitCode;
        std::string error;
        std::optional<QString> alert;
    };
    static std::vector<AdminOutcome> adminOutcomes(const std::string& error) {
        return {
            {"done", 0, "", std::nullopt},
            {"declined", 126, "", QString("Nothing changed: administrator permission was not given.")},
            {"failed", 1, error, QString("The printer setup could not be changed:\n") + QString::fromStdString(error)},
        };
    }

    std::vector<std::string> runArgs(std::size_t i) {
        const auto runs = runner_.runs();
        return i < runs.size() ? std::vector<std::string>(runs[i].begin() + 1, runs[i].end())
                               : std::vector<std::string>{};
    }
};

} // namespace orlix::views
