// The selected printer at a glance: its facts on both sides of the animated picture, the title and
// sub line, the live job's progress with Cancel, or Continue and Dismiss for a job that stopped
// half-way. On a white card tinted with the state's colour. It remembers one thing, the id of the
// live job whose Cancel was pressed, for as long as it lives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "App/StatusScreen/Rules/StatusModel.hpp"
#include "App/Theme/CardSurface.hpp"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orlix {

class FactColumn;
class LineText;
class Model;
class PrinterHero;
class ProgressRow;
class SmallButton;
class ZavrenButton;

class HeroCard : public CardSurface {
    Q_OBJECT

public:
    HeroCard(Model& m, QWidget* parent = nullptr);

    void setStatus(const StatusModel& s);

    // One run of a job: its id and how many times it had been continued or printed again.
    struct Run {
        std::string id;
        std::int64_t attempts = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };
    // The run of the live job whose Cancel was pressed (a job continued after that is a new run).
    const std::optional<Run>& canceling() const { return canceling_; }
    const QColor& accent() const { return accent_; }

    FactColumn* leftFacts() const { return left_; }
    FactColumn* rightFacts() const { return right_; }
    PrinterHero* picture() const { return picture_; }
    QWidget* usbCorner() const { return usbCorner_; }
    LineText* title() const { return title_; }
    QLabel* sub() const { return sub_; }
    ProgressRow* progress() const { return progress_; }
    QWidget* stoppedRow() const { return stoppedRow_; }
    ZavrenButton* continueButton() const { return continue_; }
    SmallButton* dismissButton() const { return dismiss_; }

    // The card's colour inside its outline: white under the state's colour at 14/255.
    QColor ground() const;

    static constexpr int pictureWidth = 196;
    static constexpr int pictureHeight = 142;
    static constexpr int cornerSize = 44;

protected:
    void changeEvent(QEvent* event) override;

private:
    QHBoxLayout* makePictureRow();
    void addTexts(QVBoxLayout& column);
    void makeStoppedRow();
    void cancel();
    void placeCorner();

    Model& m_;
    std::optional<Run> canceling_;         // the run of the live job whose Cancel was pressed
    std::optional<Run> live_;              // the run of the live job shown
    std::optional<std::string> stoppedId_; // the stopped job shown
    QColor accent_;
    FactColumn* left_;
    FactColumn* right_;
    PrinterHero* picture_;
    QWidget* usbCorner_;
    LineText* title_;
    QLabel* sub_;
    ProgressRow* progress_;
    QWidget* stoppedRow_;
    ZavrenButton* continue_;
    SmallButton* dismiss_;
};

} // namespace orlix
