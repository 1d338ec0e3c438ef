// The text in capitals by the current language's rules, 11-point semibold, in the fact-label colour.
#include "App/PrinterScreen/PanelHeading.hpp"

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

QLabel* panelHeading(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(Fonts::system(11, QFont::DemiBold));
    TextStyles::setColor(*label, Zavren::factLabel);
    label->setContentsMargins(10, 6, 10, 6);
    return label;
}

void setPanelHeading(QLabel& heading, const QString& text) { heading.setText(L10n::upper(text)); }

}  // namespace orlix
