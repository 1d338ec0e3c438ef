// The faded inner stack is drawn at opacity 0.8 by giving its colours that opacity over the card's white.
#include "App/PrinterScreen/InstallCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "App/PrinterScreen/FilledIcon.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"

namespace orlix {

// The texts and the button's label start empty; show() supplies them. The action is moved into the
// button, which keeps it for as long as it lives.
InstallCard::InstallCard(std::function<void()> action, QWidget* parent) : CardSurface(parent) {
    setMinimumHeight(minHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the height left over, which keeps the
    // content centred vertically when the card is taller than it needs.
    column->addStretch(1);
    const double faded = 0.8;
    const QColor text = withOpacity(hexColor(0xFFA79AA9), faded);
    column->addWidget(new FilledIcon(Symbols::printer, withOpacity(hexColor(0xFFC9BCCB), faded), QSize(72, 72), this),
                      0, Qt::AlignHCenter);
    column->addSpacing(14);
    title_ = TextStyles::label(20, QFont::DemiBold, text, this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    // Wrapping texts take the card's width (their lines centred), so their height follows it.
    column->addWidget(title_);
    column->addSpacing(6);
    sub_ = TextStyles::label(12.5, QFont::Normal, text, this);
    sub_->setAlignment(Qt::AlignCenter);
    sub_->setWordWrap(true);
    sub_->setMaximumWidth(520);
    auto* middle = new QHBoxLayout();
    // The weights 1, 100 and 1 give the text nearly the whole width until it reaches its maximum,
    // and the rest is split evenly. In 1020 pixels the text stops at 520 and each side gets 250.
    // Aligning the label to the centre instead would hold it to the width of its size hint.
    middle->addStretch(1);
    middle->addWidget(sub_, 100);
    middle->addStretch(1);
    column->addLayout(middle);
    column->addSpacing(16);
    button_ = new ZavrenButton(QString(), {}, std::move(action), this);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void InstallCard::show(const QString& title, const QString& sub, const QString& button, bool enabled) {
    title_->setText(title);
    sub_->setText(sub);
    // The size is asked for again only when the label really changes, so refreshing with the same
    // texts does not disturb the layout through the button.
    if (button_->text() != button) {
        button_->setText(button);
        button_->updateGeometry();
    }
    // Applied on every call, since the button can be enabled or disabled while its text stays the
    // same.
    button_->setEnabled(enabled);
}

} // namespace orlix
