// The ring and the label are children that let every click through to the row.
#include "App/Theme/RadioRow.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Builds a selectable row from a painted ring and a wrapping label, laid out side by side inside a
// button. A click runs the owner's action and leaves the ring alone; the owner then calls setOn,
// which keeps on_ and the ring's own copy in step and repaints the ring. The sizes come from the
// layout, so the row grows in height as the label wraps.
class RadioRow::Ring : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent) {
        setFixedSize(18, 18);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool on = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double w = 1.4;
        painter.setPen(QPen(on ? Zavren::purple : Zavren::offText, w));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles its path, so insetting by half its width (0.7) keeps the stroke inside
        // the 18-point square.
        painter.drawEllipse(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2));
        if (on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Zavren::purple);
            // Centred: (18 - 9) / 2 = 4.5 on each side.
            painter.drawEllipse(QRectF(4.5, 4.5, 9, 9));
        }
    }
};

RadioRow::RadioRow(const QString& text, bool on, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), on_(on) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    ring_ = new Ring(this);
    ring_->on = on;
    label_ = TextStyles::label(14, QFont::Normal, Zavren::ink, this);
    label_->setText(text);
    label_->setWordWrap(true);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    // The button holds the text too, though only the label shows it; setRowText must change both.
    setText(text);
    alignText();
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox));
    // Calling an empty std::function throws, so a row without an action is left unconnected.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void RadioRow::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    ring_->on = on;
    ring_->update();
}

void RadioRow::setRowText(const QString& text) {
    setText(text);
    label_->setText(text);
}

QString RadioRow::rowText() const { return label_->text(); }

QSize RadioRow::sizeHint() const { return layout()->sizeHint(); }
QSize RadioRow::minimumSizeHint() const { return layout()->minimumSize(); }
int RadioRow::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

// The base class leaves this pure virtual; the children do the painting, so the row itself draws
// nothing.
void RadioRow::paintEvent(QPaintEvent*) {}

void RadioRow::alignText() { label_->setAlignment(Mirror::leading(*this) | Qt::AlignVCenter); }

void RadioRow::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The alignment is worked out from the direction at the time of the call, so it must be set
    // again when that changes.
    if (event->type() == QEvent::LayoutDirectionChange) alignText();
}

} // namespace orlix
