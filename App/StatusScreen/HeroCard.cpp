// The card's actions go straight to the print service; what they change comes back as a new
// revision of the model, and the next refresh shows it.
#include "App/Model/Model.hpp"

#include "App/StatusScreen/HeroCard.hpp"

#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/PrinterHero/PrinterHero.hpp"
#include "App/StatusScreen/FactView.hpp"
#include "App/StatusScreen/ProgressRow.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"

namespace orlix {

// Builds every widget once, with the texts still empty; setStatus later fills, shows and hides
// them without rebuilding. The gray tint is the one ground() also falls back to while accent_ is
// not valid.
HeroCard::HeroCard(Model& m, QWidget* parent) : CardSurface(parent), m_(m) {
    setObjectName(QStringLiteral("heroCard"));
    setTint(withOpacity(Zavren::gray, 14.0 / 255));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 14);
    column->setSpacing(0);

    column->addLayout(makePictureRow());
    addTexts(*column);
    progress_ = new ProgressRow([this] { cancel(); }, this);
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    progress_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    makeStoppedRow();
    column->addWidget(stoppedRow_, 0, Qt::AlignHCenter);
    // Neither row has a job yet, so both stay hidden until setStatus finds one. placeCorner comes
    // last because it needs the picture and corner made by makePictureRow.
    progress_->hide();
    stoppedRow_->hide();
    placeCorner();
}

// The facts on both sides of the printer picture, with the USB corner over the picture.
QHBoxLayout* HeroCard::makePictureRow() {
    auto* pictureRow = new QHBoxLayout();
    left_ = new FactColumn(false, this);
    right_ = new FactColumn(true, this);
    picture_ = new PrinterHero(this);
    picture_->setFixedSize(pictureWidth, pictureHeight);
    // A child of the picture that no layout manages, so placeCorner has to position it by hand.
    usbCorner_ = new QWidget(picture_);
    usbCorner_->setObjectName(QStringLiteral("usbCorner"));
    usbCorner_->resize(cornerSize, cornerSize);
    usbCorner_->setAttribute(Qt::WA_TranslucentBackground);
    // Equal stretch on both fact columns shares the spare width evenly, so the picture stays in
    // the middle even when one side has fewer facts.
    pictureRow->addWidget(left_, 1);
    pictureRow->addWidget(picture_, 0, Qt::AlignVCenter);
    pictureRow->addWidget(right_, 1);
    return pictureRow;
}

// The state's title and its sub line, centred.
void HeroCard::addTexts(QVBoxLayout& column) {
    title_ = new LineText(Fonts::system(20, QFont::DemiBold), Zavren::deep,
                          {.alignment = Qt::AlignHCenter, .tip = LineText::Tip::always}, this);
    title_->setMinimumScale(0.8);
    title_->setObjectName(QStringLiteral("title"));
    column.addSpacing(2);
    column.addWidget(title_);

    sub_ = TextStyles::muted(QString(), this, 13);
    sub_->setObjectName(QStringLiteral("sub"));
    sub_->setWordWrap(true);
    sub_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sub_->setMaximumWidth(640);
    sub_->setContentsMargins(0, 3, 0, 0);
    // Centred between two equal stretches, at most 640 wide, as high as its wrapped lines need.
    auto* subRow = new QHBoxLayout();
    subRow->setSpacing(0);
    subRow->addStretch(1);
    // The weight of 100 against 1 and 1 gives the text nearly the whole row until it reaches its
    // maximum; in a row 1000 wide it takes 640 and each stretch 180.
    subRow->addWidget(sub_, 100);
    subRow->addStretch(1);
    column.addLayout(subRow);
}

// Continue and Dismiss for a job that stopped half-way.
void HeroCard::makeStoppedRow() {
    stoppedRow_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(stoppedRow_);
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->setSpacing(10);
    continue_ = new ZavrenButton(
        QString(), {},
        [this] {
            // The id is read at the click, not captured here, so the button acts on the job of the
            // latest setStatus and does nothing when there is none.
            if (stoppedId_) m_.continueJob(*stoppedId_);
        },
        stoppedRow_);
    continue_->setObjectName(QStringLiteral("continue"));
    dismiss_ = new SmallButton(
        QString(), true,
        [this] {
            if (stoppedId_) m_.dismiss(*stoppedId_);
        },
        stoppedRow_);
    dismiss_->setObjectName(QStringLiteral("dismiss"));
    buttons->addWidget(continue_, 0, Qt::AlignVCenter);
    buttons->addWidget(dismiss_, 0, Qt::AlignVCenter);
}

// Brings the whole card in line with one status. accent_ is set first because the tint, the
// picture, ground() and the progress row all use it.
void HeroCard::setStatus(const StatusModel& s) {
    const StateLooks::Hero look = StateLooks::hero(s.mode);
    accent_ = look.accent;
    setTint(withOpacity(accent_, 14.0 / 255));
    left_->setFacts(s.factsLeft);
    right_->setFacts(s.factsRight);
    picture_->setInputs({s.mode, accent_, s.usb, s.usbFlow});
    picture_->setGround(ground());
    usbCorner_->setToolTip(L10n::t(s.usb ? "usb.connected" : "usb.notconnected"));
    placeCorner();

    title_->setText(QString::fromStdString(s.title));
    title_->setColor(look.title);
    sub_->setText(QString::fromStdString(s.sub));
    sub_->setVisible(!s.sub.empty());

    live_ = s.live ? std::optional<Run>(Run{s.live->id, s.live->attempts}) : std::nullopt;
    // The last argument is true only while the run being cancelled is still the one shown. A run
    // is id plus attempts, so after cancelling attempt 1 of a job, its attempt 2 no longer matches
    // and canceling_ needs no reset. live_ must therefore be updated before this line.
    if (s.live) progress_->setJob(*s.live, accent_, s.usbFlow, canceling_ && canceling_ == live_);
    progress_->setVisible(s.live.has_value());

    stoppedId_ = s.stopped ? std::optional<std::string>(s.stopped->id) : std::nullopt;
    if (s.stopped) {
        // Names the first page not yet printed: with 3 pages printed the label gets 4.
        continue_->setText(L10n::t("job.continue", {QString::number(s.stopped->pagesPrinted + 1)}));
        continue_->setEnabled(s.continueEnabled);
        // The new text may need a different width, so the layout is told to ask for the size
        // again.
        continue_->updateGeometry();
        dismiss_->setText(L10n::t("job.dismiss"));
        dismiss_->updateGeometry();
    }
    stoppedRow_->setVisible(s.stopped.has_value());
}

QColor HeroCard::ground() const {
    // The card's white under its tint, as one colour.
    const QColor tint = accent_.isValid() ? accent_ : Zavren::gray;
    // The same share as the tint set in setStatus; the two must change together, or the picture's
    // ground would stand out from the card. A tint channel of 0 gives 241, 100 gives 246 and 255
    // stays 255.
    const double a = 14.0 / 255;
    const auto mix = [a](int under, int over) { return static_cast<int>(std::lround(under * (1 - a) + over * a)); };
    return QColor(mix(255, tint.red()), mix(255, tint.green()), mix(255, tint.blue()));
}

void HeroCard::cancel() {
    if (!live_) return;
    // Remembers the run so that later calls of setStatus still show it as being cancelled. The
    // button is disabled at once, since the model's answer only arrives with a later refresh.
    canceling_ = live_;
    progress_->cancel()->setEnabled(false);
    m_.cancel(canceling_->id);
}

// Gives the corner's place for left-to-right and lets Mirror adapt it to the picture's direction.
// The picture has a fixed size, so resizing the card needs no new placement.
void HeroCard::placeCorner() { usbCorner_->setGeometry(Mirror::rect(*picture_, QRect(0, 0, cornerSize, cornerSize))); }

void HeroCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Layouts follow a change of direction by themselves, but the hand-placed corner would stay on
    // the old side.
    if (event->type() == QEvent::LayoutDirectionChange) placeCorner();
}

} // namespace orlix
