// The rename sheet through the real model: the name checked while it is typed, and saving through the
// administrator run with each of its outcomes.
#include "PrinterTabKit.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "App/Overlays/Overlay.hpp"
#include "App/PrinterScreen/RenameSheet.hpp"
#include "Tests/App/Views/WindowWalk.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// Joins n copies of a unit that may itself be several code points, so visible characters and
// QChars differ: 40 copies of "e" plus U+0301 are 80 QChars but must count as 40. With n at zero
// or below the result is empty.
QString repeat(const QString& unit, int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

} // namespace

class Rename : public PrinterTab {
protected:
    // Clicks where the icon itself says its circle is, so the helper does not depend on the icon's
    // size. The screen's pointer is handed back unchecked; callers assert that it is not null
    // before using it.
    RenameSheet* openSheet(PrinterScreen& screen) {
        RoundIcon* pencil = screen.currentCard()->renameButton();
        click(pencil, pencil->circle().center().toPoint());
        return screen.renameSheet();
    }

    // The model must exist before the book is filled, and the book and queues must be in place
    // before start() and the first drawing. Mind the argument order: printer() takes serial then
    // name, while the book's put() takes name then serial. Entry 1 is the one the tests rename;
    // entry 2 supplies a name that is already taken.
    PrinterScreen& deskAndHall() {
        makeViewsModel();
        printer(1, "AB12", "Desk");
        model_->book()->put(2, "Front Hall", "CD34");
        queues({1, 2});
        start();
        return showTab();
    }
};

// All cases run on one open sheet, each replacing the text of the one before, so a message or red
// counter left behind by an earlier case would show up as a failure in the next.
TEST_F(Rename, TheNameIsCheckedWhileItIsTyped) {
    PrinterScreen& screen = deskAndHall();
    RenameSheet* sheet = openSheet(screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(screen.renaming()->number, 1);
    // The sheet sits on a dimmed window, centred.
    const QRgb behind = colourAt(grabbed(*window_), {100, 600});
    EXPECT_LT(qGray(behind), 230) << std::hex << behind;
    const QRect frame = screen.renameOverlay()->frame()->geometry();
    // Integer rectangles round their centre, hence the tolerance of two pixels.
    EXPECT_NEAR(frame.center().x(), window_->rect().center().x(), 2);
    EXPECT_EQ(frame.width(), RenameSheet::width + 2);
    // Opening: the current name, its length, no message, Save off.
    EXPECT_EQ(sheet->field()->text(), "Desk");
    EXPECT_EQ(sheet->counter()->text(), "4/40");
    EXPECT_FALSE(sheet->shownMessage().has_value());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());

    const QString chars = "Backslashes, commas and line breaks are not allowed.";
    // Save and message are separate columns because Save can be off without any message: an
    // emptied field and an unchanged name are no mistakes to point out. The counter turns red only
    // for a name that is too long.
    struct Case {
        const char* name;
        QString typed;
        QString counter;
        std::optional<QString> message;
        bool save;
        bool redCounter;
    };
    // The counter shows the length after trimming: "  Desk" with a tab behind it gives 4, but
    // "Desk 2" with a line break gives 7, as the break is kept so that it can be refused. Control
    // characters count too: "Desk", escape and "[2J" make 4 + 1 + 3 = 8. "DESK" may be saved
    // because a printer's own name does not block a change of case, whereas " front hall " meets
    // entry 2.
    const Case cases[] = {
        {"emptied", "", "0/40", std::nullopt, false, false},
        {"40 characters", repeat("a", 40), "40/40", std::nullopt, true, false},
        {"41 characters", repeat("a", 41), "41/40", QString("At most 40 characters."), false, true},
        {"40 letters with accents typed as two code points", repeat(QString("e") + QChar(0x0301), 40), "40/40",
         std::nullopt, true, false},
        {"40 emoji", repeat(QString::fromUtf8("\U0001F5A8\uFE0F"), 40), "40/40", std::nullopt, true, false},
        {"blanks around are neither counted nor a change", "  Desk\t", "4/40", std::nullopt, false, false},
        {"the current name in capitals", "DESK", "4/40", std::nullopt, true, false},
        {"a backslash", "Desk\\2", "6/40", chars, false, false},
        {"a comma", "Desk, left", "10/40", chars, false, false},
        {"a trailing line break survives the trim", "Desk 2\n", "7/40", chars, false, false},
        {"NUL", QString("Desk") + QChar(0) + "2", "6/40", chars, false, false},
        {"escape", QString("Desk") + QChar(0x1B) + "[2J", "8/40", chars, false, false},
        {"another printer's name in other case", " front hall ", "10/40",
         QString("A printer named “front hall” already exists – choose another name."), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // setText() makes QLineEdit emit textChanged but not textEdited, so the check has to
        // follow textChanged to pass these cases.
        sheet->field()->setText(c.typed);
        EXPECT_EQ(sheet->counter()->text(), c.counter);
        EXPECT_EQ(sheet->shownMessage(), c.message);
        // isVisibleTo() asks about the label's own state within the sheet, whatever the state of
        // the windows above it.
        EXPECT_EQ(sheet->messageLabel()->isVisibleTo(sheet), c.message.has_value());
        EXPECT_EQ(sheet->saveButton()->isEnabled(), c.save);
        EXPECT_EQ(sheet->counter()->palette().color(QPalette::WindowText), c.redCounter ? Zavren::bad : Zavren::muted);
    }
    // Typed key by key, as a person does.
    sheet->field()->clear();
    // Real key events go through the field's input handling, which setText() skips. The comma in
    // the middle must be refused, not silently dropped.
    QTest::keyClicks(sheet->field(), "Desk, 2");
    EXPECT_EQ(sheet->shownMessage(), chars);
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // Cancel closes the sheet and changes nothing.
    click(sheet->cancelButton());
    EXPECT_EQ(screen.renameSheet(), nullptr);
    EXPECT_FALSE(screen.renaming().has_value());
    EXPECT_TRUE(runner_.runs().empty());
}

// Each outcome gets a fresh window and book. The run is held between the click on Save and its
// result, so the busy sheet can be examined before the outcome is let through.
TEST_F(Rename, SavingAndItsOutcomes) {
    struct Case {
        const char* name;
        int exitCode;
        std::optional<QString> message; // none: the sheet closes
    };
    const Case cases[] = {
        {"done", 0, std::nullopt},
        {"declined", 126, QString("Nothing changed: administrator permission was not given.")},
        {"failed", 1, QString("The printer could not be renamed.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterScreen& screen = deskAndHall();
        RenameSheet* sheet = openSheet(screen);
        ASSERT_NE(sheet, nullptr);
        // Blanks at both ends and an accent typed as its own code point make the saved name differ
        // from the typed one; both the run's arguments and the book are compared with the cleaned
        // form.
        sheet->field()->setText(QString("  Caf") + "e" + QChar(0x0301) + " 'A' ");
        adminAnswers(c.exitCode, "lpadmin: no");
        // Holding must come before the click; otherwise the run could finish before the busy state
        // is looked at.
        runner_.hold();
        // The count before the click is also the index of the run that the click adds, so
        // runArgs(runsBefore) reads the right one whatever ran earlier.
        const auto runsBefore = runner_.runs().size();
        click(sheet->saveButton());
        ASSERT_TRUE(runner_.waitForRuns(runsBefore + 1));
        settle();
        EXPECT_TRUE(sheet->busy());
        EXPECT_EQ(sheet->saveButton()->text(), "Saving…");
        EXPECT_FALSE(sheet->saveButton()->isEnabled());
        EXPECT_FALSE(sheet->cancelButton()->isEnabled());
        EXPECT_FALSE(sheet->field()->isEnabled());
        QTest::keyClick(screen.renameOverlay(), Qt::Key_Escape); // no way out while it runs
        EXPECT_NE(screen.renameSheet(), nullptr);
        runner_.release();
        ASSERT_TRUE(runUntil([&] { return !model_->setupRunning(); }));
        settle();
        // The name saved is composed and trimmed.
        EXPECT_EQ(runArgs(runsBefore), (std::vector<std::string>{"rename", "1", "Caf\u00E9 'A'"}));
        // The log carries the tool's own text for a failure, while the sheet shows only a general
        // sentence. For a declined run the text is left out of the log as well.
        EXPECT_TRUE(logged(std::string("printers: rename 1: ") +
                           (c.exitCode == 0         ? "done"
                                : c.exitCode == 126 ? "declined"
                                                    : "failed(\"lpadmin: no\")")));
        // After success the screen has let go of the sheet, so the local pointer is used only in
        // the other branch, where the sheet is still open.
        if (!c.message) {
            EXPECT_EQ(screen.renameSheet(), nullptr);
            EXPECT_EQ(model_->book()->byNumber(1)->queueName, "Caf\u00E9 'A'");
            EXPECT_EQ(screen.currentCard()->nameLabel()->text(), QString("Caf\u00E9 'A'"));
        } else {
            ASSERT_NE(screen.renameSheet(), nullptr);
            EXPECT_EQ(sheet->shownMessage(), c.message);
            EXPECT_TRUE(sheet->saveButton()->isEnabled());
            // The book takes the new name only after a successful run; a declined or failed one
            // leaves the old name in place and Save on for another try.
            EXPECT_EQ(model_->book()->byNumber(1)->queueName, "Desk");
            // Editing keeps the message until the next Save.
            sheet->field()->setText("Desk 3");
            EXPECT_EQ(sheet->shownMessage(), c.message);
        }
        nextCase();
    }
}

TEST_F(Rename, ALongNameAndSerialAreCutOnTheSheetThatStaysItsWidth) {
    // A name of 40 characters and a long serial: the sheet stays 440 wide, the printer line is cut
    // at its end with "…" inside it, and shows its whole text when the pointer rests on it.
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        // Compares the contents; two const char pointers compared with == would compare addresses.
        const std::string name = std::string(language) == "ar"
            ? std::string("طابعة المكتب الكبيرة في الطابق الثاني 12") // 40 characters
            : std::string("Main office printer on the second floorX");
        const std::string serial = "SERIAL0123456789ABCDEF0123456789";
        makeViewsModel();
        printer(1, serial, name);
        queues({1});
        start();
        L10n::shared().setLanguage(language);
        PrinterScreen& screen = showTab();
        RenameSheet* sheet = openSheet(screen);
        ASSERT_NE(sheet, nullptr);
        settle();
        // The qualified call is needed because the constant RenameSheet::width hides
        // QWidget::width().
        EXPECT_EQ(sheet->QWidget::width(), RenameSheet::width);
        const QString whole =
            QString::fromStdString(name) + QStringLiteral("  \u00B7  ") + QString::fromStdString(serial);
        LineText* line = nullptr;
        // text() keeps the whole line even when shownText() is cut, so the label can be found by
        // its full text.
        for (LineText* l : sheet->findChildren<LineText*>())
            if (l->text() == whole) line = l;
        ASSERT_NE(line, nullptr) << "the printer line is one line of its own";
        // Mapped to the sheet's coordinates, the line must keep 22 pixels free on both sides,
        // which holds for left-to-right and right-to-left layouts alike.
        const QRect r(line->mapTo(sheet, QPoint(0, 0)), line->size());
        EXPECT_GE(r.left(), 22);
        EXPECT_LE(r.right(), RenameSheet::width - 22);
        EXPECT_TRUE(line->shownText().endsWith(QStringLiteral("\u2026"))) << line->shownText().toStdString();
        EXPECT_EQ(tooltipOf(line), whole);
        nextCase();
    }
}
