// The content (icon, gap, title) is centred as one row; in a right-to-left layout the row runs from
// the right and the divider moves to the left edge. The icon itself keeps its own coordinates.
#include "App/Chrome/TabButton.hpp"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "App/SvgPath/Qt/StrokedIcon.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

constexpr double padX = 10;
constexpr double padY = 9;

} // namespace

TabButton::TabButton(const QString& title, std::optional<std::string> icon, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)) {
    setText(title);
    setFont(Fonts::system(13));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Equal shares of the width whatever the titles say.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TabButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setFont(Fonts::system(13, selected ? QFont::DemiBold : QFont::Normal));
    update();
}

QSize TabButton::sizeHint() const {
    const QFont bold = Fonts::system(13, QFont::DemiBold);
    const double textHeight = QFontMetricsF(bold).height();
    const double contentWidth = (icon_ ? iconSide + gap : 0) + Painting::textWidth(bold, text());
    return {static_cast<int>(std::ceil(contentWidth + 2 * padX)),
            static_cast<int>(std::ceil(std::max(iconSide, textHeight) + 2 * padY))};
}

QSize TabButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void TabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (selected_) painter.fillRect(rect(), Qt::white);
    const QColor tint = selected_ ? Zavren::purple : Zavren::tabText;
    const QColor titleColour = selected_ ? Zavren::deep : Zavren::tabText;

    // The row (icon, gap, title) centred, laid out from the leading side.
    const QRectF inner = QRectF(rect()).adjusted(padX, padY, -padX, -padY);
    const double iconPart = icon_ ? iconSide + gap : 0;
    const double titleWidth = titleRoom();
    const double left = inner.left() + (inner.width() - iconPart - titleWidth) / 2;
    if (icon_) {
        const QRectF iconFrame(left, inner.center().y() - iconSide / 2, iconSide, iconSide);
        StrokedIcon::paint(painter, Mirror::rect(*this, iconFrame), *icon_, tint, 1.8, true);
    }
    Painting::oneLine(painter,
                      Mirror::rect(*this, QRectF(left + iconPart, inner.top(), titleWidth + 1, inner.height())), text(),
                      font(), titleColour, Mirror::leading(*this) | Qt::AlignVCenter);

    // The divider on the trailing edge.
    painter.fillRect(Mirror::rect(*this, QRect(width() - 1, 0, 1, height())), hexColor(0xFFDDDDDD));
}

double TabButton::titleRoom() const {
    const double iconPart = icon_ ? iconSide + gap : 0;
    return std::min(Painting::textWidth(font(), text()), std::max(0.0, width() - 2 * padX - iconPart));
}

bool TabButton::event(QEvent* event) {
    if (PlainText::tipWhenCut(event, *this, text(), [this] { return Painting::cut(font(), text(), titleRoom() + 1); }))
        return true;
    return QAbstractButton::event(event);
}

} // namespace orlix
