// The first line is painted as one text of two fonts cut at its end; the USB chip and the dot are
// painted pieces; hover changes at once, without animation.
#include "App/PrinterScreen/ListRow.hpp"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "App/PrinterScreen/FilledIcon.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/PrinterScreen/PrinterTile.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Pill.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The name, three blanks and the secondary text, as one line cut at its end.
class FirstLine : public QWidget {
public:
    // The Ignored policy keeps a long name from widening the row: the line takes the width it is
    // given and cuts its text when painting. The height comes from the name's font, the larger of
    // the two, rounded up.
    explicit FirstLine(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(nameFont()).height())));
    }
    void set(const QString& name, const QString& sub) {
        name_ = name;
        sub_ = sub;
        update();
    }
    static QFont nameFont() { return Fonts::system(13.5, QFont::DemiBold); }
    static QFont subFont() { return Fonts::system(11.5); }
    // Three blanks of the secondary text's font.
    static double gapWidth() { return QFontMetricsF(subFont()).horizontalAdvance(QStringLiteral("   ")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Qt::Alignment side = Mirror::leading(*this) | Qt::AlignVCenter;
        // The name has first claim on the width, and the secondary text gets only what remains. At
        // a width of 200, a name of 120.6 and a gap of 9, the name's box is 120 wide, 80 remain,
        // and the secondary text runs from 129 to 200.
        const double nameW = std::min<double>(Painting::textWidth(nameFont(), name_), width());
        Painting::oneLine(painter, Mirror::rect(*this, QRectF(0, 0, std::floor(nameW), height())), name_, nameFont(),
                          Zavren::factValue, side);
        const int rest = width() - static_cast<int>(nameW);
        // A name that fills the line leaves no room, so the secondary text is dropped altogether.
        if (rest <= 0 || sub_.isEmpty()) return;
        // The blanks go on the side of the name, whatever the direction of the secondary text.
        const QRectF subBox =
            Mirror::rect(*this, QRectF(std::floor(nameW) + gapWidth(), 1, rest - gapWidth(), height()));
        Painting::oneLine(painter, subBox, sub_, subFont(), Zavren::muted, side);
    }

private:
    QString name_, sub_;
};

// The USB glyph and "USB" on a faint accent box.
class UsbChip : public QWidget {
public:
    explicit UsbChip(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QFont font = Fonts::system(11, QFont::DemiBold);
        const int text = static_cast<int>(Painting::textWidth(font, "USB"));
        // The chip must hold the taller of the 11-point glyph and the text, with 4 more points for
        // the space above and below.
        const int h = std::max(11, static_cast<int>(std::ceil(QFontMetricsF(font).height()))) + 4;
        // From the leading edge: 7 of padding, 12 of glyph, 5 of gap, the text, then 8 of padding.
        // A text 22 wide gives a chip 54 wide. paintEvent() uses the same numbers, so they must
        // change together.
        setFixedSize(7 + 12 + 5 + text + 8, h);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Painting::roundedBox(painter, QRectF(rect()), 8, withOpacity(Zavren::purple, 30.0 / 255), Qt::transparent, 0);
        // The integer division puts the glyph's top on a whole pixel.
        const QRectF glyph(7, (height() - 11) / 2, 12, 11);
        const QRectF word(7 + 12 + 5, 0, width() - 7 - 12 - 5 - 8, height());
        // Both boxes are laid out left to right and mirrored, so in a right-to-left layout the
        // glyph moves to the right of the word.
        FilledIcon::paint(painter, Mirror::rect(*this, glyph), Symbols::usb, Zavren::purple);
        Painting::oneLine(painter, Mirror::rect(*this, word), "USB", Fonts::system(11, QFont::DemiBold), Zavren::purple,
                          Qt::AlignCenter);
    }
};

// The colour is a plain field, so changing it repaints nothing; whoever sets it must call update()
// as well, as ListRow::set() does.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) {
        setFixedSize(8, 8);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

ListRow::ListRow(std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
    // With this attribute Qt also repaints the widget when the mouse enters or leaves it.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);
    tile_ = new PrinterTile(34, 10, 18, this);
    row->addWidget(tile_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    firstLine_ = new FirstLine(this);
    column->addWidget(firstLine_);
    secondLine_ = new QWidget(this);
    // The attribute covers the children too, so presses on the chip, the dot or the state text
    // reach the row and count as clicks on it.
    secondLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* second = new QHBoxLayout(secondLine_);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(6);
    usb_ = new UsbChip(secondLine_);
    second->addWidget(usb_, 0, Qt::AlignVCenter);
    dot_ = new Dot(secondLine_);
    second->addWidget(dot_, 0, Qt::AlignVCenter);
    state_ = new LineText(Fonts::system(11.5), Zavren::muted, secondLine_);
    state_->setAttribute(Qt::WA_TransparentForMouseEvents);
    second->addWidget(state_, 0, Qt::AlignVCenter);
    // Keeps the chip, the dot and the state together at the leading edge.
    second->addStretch(1);
    column->addWidget(secondLine_);
    // The text column takes the spare width, which pushes the pill to the trailing edge.
    row->addLayout(column, 1);
    pill_ = new Pill(QString(), Zavren::good, this);
    pill_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(pill_, 0, Qt::AlignVCenter);
    // An empty action is not connected, so the handler can call it without a check. The function
    // moves into the connection and lives as long as that does.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

// Brings the row to the given fields in place. It leaves hover_ alone, so a row refreshed under
// the mouse keeps its highlight.
void ListRow::set(const Fields& f) {
    // Stored first, because showsDot() below and background() at the next paint read fields_, not
    // the argument.
    fields_ = f;
    tile_->setLook(f.current ? std::nullopt : std::optional<QColor>(hexColor(0xFFEFE6F0)),
                   f.current ? QColor(Qt::white) : Zavren::deep);
    static_cast<FirstLine*>(firstLine_)->set(f.name, f.sub);
    // The tip joins the two texts with three blanks, like the painted line, so it gives in full
    // what that line may cut.
    PlainText::setTip(*this, f.sub.isEmpty() ? f.name : f.name + "   " + f.sub);
    setAccessibleName(f.name);
    usb_->setVisible(f.usb);
    const bool dot = showsDot();
    dot_->setVisible(dot);
    state_->setVisible(dot);
    // The dot and the state text appear only as a pair. The two optionals are read inside this
    // check because either may be empty outside it.
    if (dot) {
        static_cast<Dot*>(dot_)->color = *f.dot;
        dot_->update();
        state_->setText(*f.state);
    }
    // With neither a chip nor a dot the whole line is hidden, so the column keeps no empty line or
    // spacing under the name.
    secondLine_->setVisible(f.usb || dot);
    pill_->setVisible(f.pill.has_value());
    // Without a pill the old text and colour stay in the hidden widget, and they are replaced
    // before it is next shown with a new one.
    if (f.pill) {
        pill_->setText(f.pill->first);
        pill_->setColor(f.pill->second);
    }
    // The row's own background depends on whether it is the current one, and the child widgets'
    // updates do not cover it.
    update();
}

// A colour without a text, or a text without a colour, counts as no state at all.
bool ListRow::showsDot() const { return fields_.dot.has_value() && fields_.state.has_value(); }

bool ListRow::showsUsb() const { return fields_.usb; }

std::optional<QColor> ListRow::background() const {
    // Hover is tested first, so the current row also changes colour under the mouse and returns to
    // the chosen colour when it leaves.
    if (hover_) return hexColor(0xFFF3E6F3);
    if (fields_.current) return Zavren::chosen;
    return std::nullopt;
}

void ListRow::paintEvent(QPaintEvent*) {
    const auto fill = background();
    // A row that is neither hovered nor current paints no background, so what lies behind it shows
    // through.
    if (!fill) return;
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(rect()), 9, *fill, Qt::transparent, 0);
}

void ListRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // The flag is kept here because background() reads it at paint time; update() is what makes
    // the change visible.
    hover_ = true;
    update();
}

void ListRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hover_ = false;
    update();
}

} // namespace orlix
