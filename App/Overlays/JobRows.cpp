// The icon and the badge are painted in a 38-point slot at the leading edge; the texts take the rest.
#include "App/Model/Model.hpp"

#include "App/Overlays/JobRows.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "App/Theme/Symbols.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "App/Overlays/JobRowText.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The 38-point slot at the leading edge with a 26-point disc at its leading side.
class Slot : public QWidget {
public:
    // The slot ignores the mouse, so hover and clicks over the icon go to the row underneath. Its
    // width leaves 12 points beyond the 26-point disc as the gap before the texts.
    Slot(bool stopped, QWidget* parent) : QWidget(parent), stopped_(stopped) {
        setFixedSize(38, 26);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF disc = Mirror::rect(*this, QRectF(0, 0, 26, 26));
        QPainterPath circle;
        circle.addEllipse(disc);
        painter.fillPath(circle, stopped_ ? hexColor(0xFFFBE4E1) : Zavren::disc);
        if (stopped_) {
            painter.setFont(Fonts::system(12, QFont::Bold));
            painter.setPen(Zavren::bad);
            painter.drawText(disc, Qt::AlignCenter, QStringLiteral("!"));
        } else {
            // The 11-point symbol is centred on the disc by stepping back half its size: in an
            // unmirrored slot the centre is (13, 13), so it covers 7.5 to 18.5 both ways. Working
            // from the disc's own centre keeps it right when the disc is mirrored.
            Symbols::fill(painter, QRectF(disc.center() - QPointF(5.5, 5.5), QSizeF(11, 11)), Symbols::document,
                          Zavren::deep);
        }
    }

private:
    bool stopped_;
};

// Adds the column with stretch 1, while the slot and the buttons go in with none, so the texts
// take the width those leave free. The row's layout owns the column from then on.
QVBoxLayout* textColumn(QHBoxLayout* row) {
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    row->addLayout(column, 1);
    // 12 points free between the texts and the buttons, on the trailing side.
    Mirror::margins(*column, 0, 0, 12, 0);
    return column;
}

// Escaping makes a "<" or "&" in the text show as typed instead of being read as markup. Both
// values go through one arg() call, so a "%1" inside the text is not taken for a placeholder.
QString html(const QString& text, const QColor& colour) {
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(), text.toHtmlEscaped());
}

} // namespace

// Builds the widgets without any words and leaves the filling to setJob(), so a new row and a
// refreshed one go through the same code.
JobRow::JobRow(Model& m, const JobRecord& job, QWidget* parent) : RowShell(true, std::nullopt, parent), m_(m) {
    row()->addWidget(new Slot(false, this), 0, Qt::AlignVCenter);
    QVBoxLayout* column = textColumn(row());
    name_ = new LineText(Fonts::system(13, QFont::DemiBold), Zavren::ink, {.expanding = true}, this);
    status_ = new LineText(Fonts::system(12), Zavren::muted, {.expanding = true}, this);
    column->addWidget(name_);
    column->addWidget(status_);
    // The click reads id_ when it happens, not when the button is made, so it acts on the job last
    // given to setJob().
    cancel_ = new SmallButton(
        QString(), true, [this] { m_.cancel(id_); }, this);
    cancel_->setObjectName("cancel");
    row()->addWidget(cancel_, 0, Qt::AlignVCenter);
    setJob(job);
}

// Needs every child widget to exist already, which is why the constructor calls it last. All texts
// are set again each time, so a change of language shows with the next record.
void JobRow::setJob(const JobRecord& job) {
    id_ = job.id;
    setObjectName(QString::fromStdString("job-" + job.id));
    name_->setText(QString::fromStdString(job.name));
    status_->setText(JobRowText::status(job));
    status_->setColor(StateLooks::jobStatus(JobRowText::needsHand(job)));
    cancel_->setText(L10n::t("job.cancel"));
    cancel_->updateGeometry();
}

StoppedJobRow::StoppedJobRow(Model& m, const JobRecord& job, QWidget* parent)
    : RowShell(false, hexColor(0xFFF1C4BE), parent), m_(m) {
    row()->addWidget(new Slot(true, this), 0, Qt::AlignVCenter);
    QVBoxLayout* column = textColumn(row());
    name_ = new LineText(Fonts::system(13, QFont::DemiBold), Zavren::ink, {.expanding = true}, this);
    detail_ = new QLabel(this);
    detail_->setFont(Fonts::system(12));
    detail_->setTextFormat(Qt::RichText);
    detail_->setWordWrap(true);
    detail_->setObjectName("detail");
    column->addWidget(name_);
    column->addWidget(detail_);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 0, 0);
    continue_ = new SmallButton(
        QString(), true, [this] { m_.continueJob(id_); }, this);
    again_ = new SmallButton(
        QString(), true, [this] { m_.printAgain(id_); }, this);
    dismiss_ = new SmallButton(
        QString(), true, [this] { m_.dismiss(id_); }, this);
    continue_->setObjectName("continue");
    again_->setObjectName("again");
    dismiss_->setObjectName("dismiss");
    for (auto* b : {continue_, again_, dismiss_}) buttons->addWidget(b, 0, Qt::AlignTrailing);
    row()->addLayout(buttons);
    setJob(job);
}

// Refills the row from the record. Which buttons show is decided anew each time, so an offer that
// no longer holds, such as Continue, disappears without rebuilding the row.
void StoppedJobRow::setJob(const JobRecord& job) {
    id_ = job.id;
    setObjectName(QString::fromStdString("job-" + job.id));
    name_->setText(QString::fromStdString(job.name));
    const JobRowText::Stopped s = JobRowText::stopped(job);
    // Reason and sheets are joined with nothing between them because the sheets text brings its
    // own separator. The hint gets a line of its own, and an empty hint adds no line break.
    QString text = html(s.reason, Zavren::bad) + html(s.sheets, Zavren::muted);
    if (!s.hint.isEmpty()) text += QStringLiteral("<br>") + html(s.hint, Zavren::muted);
    // Rich text would collapse runs of spaces and line breaks; pre-wrap keeps them as they stand
    // in the texts and still wraps long lines.
    detail_->setText(QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(text));
    PlainText::setTip(*detail_, QString::fromStdString(job.message));
    continue_->setText(s.continueTitle);
    continue_->setVisible(!s.continueTitle.isEmpty());
    again_->setText(L10n::t("job.retry"));
    again_->setVisible(s.printAgain);
    dismiss_->setText(L10n::t("job.dismiss"));
    for (auto* b : {continue_, again_, dismiss_}) b->updateGeometry();
}

// Asks isHidden(), not isVisible(): the latter is also false for every button while the row or the
// panel around it is hidden.
QList<SmallButton*> StoppedJobRow::buttons() const {
    QList<SmallButton*> shown;
    for (auto* b : {continue_, again_, dismiss_})
        if (!b->isHidden()) shown.append(b);
    return shown;
}

} // namespace orlix
