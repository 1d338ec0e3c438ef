// The window's third tab: the printer-queue card (status, Install or Repair, Remove all), the
// application card (when the window opens by itself) and the print card (darkness, borderless pages
// and their margin, Save and Restore). Everything it changes goes through the model. Made new each
// time its tab comes to be shown, with load() run once; refresh() reads the model again.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "App/Cups/SetupResult.hpp"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMessageBox;
class QSlider;

namespace orlix {

class Card;
class Model;
class RadioRow;
class ZavrenButton;

class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit SettingsScreen(Model& m, QWidget* parent = nullptr);

    void refresh();

    // The parts, for the tests.
    QLabel* queueLine() const { return queueLine_; }
    ZavrenButton* installButton() const { return install_; }
    ZavrenButton* removeButton() const { return remove_; }
    RadioRow* onPrintRow() const { return onPrint_; }
    RadioRow* onErrorRow() const { return onError_; }
    QSlider* slider() const { return slider_; }
    QLabel* valueText() const { return value_; }
    QAbstractButton* fullBleedRow() const { return fullBleedRow_; }
    QLineEdit* marginField() const { return margin_; }
    ZavrenButton* saveButton() const { return save_; }
    ZavrenButton* resetButton() const { return reset_; }
    QLabel* noteLine() const { return note_; }
    // The alert shown now, if any.
    QMessageBox* alert() const;
    bool busy() const { return busy_; }
    bool fullBleed() const { return fullBleed_; }

private:
    enum class Ask { remove, reset };

    // The three cards and the print card's rows, each made once by the constructor.
    Card* queueCard(QWidget* column);
    Card* appCard(QWidget* column);
    Card* printCard(QWidget* column);
    QWidget* makeDarknessRow(Card* card);
    QWidget* makeBleedRow(Card* card);
    QWidget* makeSaveRow(Card* card);
    void load();
    void save();
    void setOpenWhen(bool onPrint);
    void restoreFactory();
    void install();
    void removeCheck();
    void removeAll();
    void setupEnded(const SetupResult& result);
    void ask(Ask which);
    void showMessage(const QString& text);
    void showPrintCard();
    void setNote(const QString& text, bool bad);

    Model& m_;
    int darkness_ = 0;            // the slider's position, −5 to 5
    bool fullBleed_ = true;       // the borderless-pages box is on
    QString saved_;               // the note after Save and Restore
    bool savedBad_ = false;       // the note reports a refusal
    bool busy_ = false;           // a queue set-up started here is running
    bool loading_ = false;        // load() is moving the slider
    QPointer<QMessageBox> alert_; // the one alert shown now

    QLabel* queueHeading_;
    QLabel* queueLine_;
    ZavrenButton* install_;
    ZavrenButton* remove_;
    QLabel* appHeading_;
    QLabel* question_;
    RadioRow* onPrint_;
    RadioRow* onError_;
    QLabel* printHeading_;
    QLabel* darknessLabel_;
    QSlider* slider_;
    QLabel* value_;
    QLabel* darknessHint_;
    QAbstractButton* fullBleedRow_;
    QLabel* marginLabel_;
    QLineEdit* margin_;
    QLabel* fullBleedHint_;
    ZavrenButton* save_;
    ZavrenButton* reset_;
    QLabel* note_;
};

} // namespace orlix
