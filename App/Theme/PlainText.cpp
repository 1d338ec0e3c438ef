// Markup-like text becomes a rich text that shows the plain text escaped, blanks and line breaks kept.
#include "App/Theme/PlainText.hpp"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace orlix::PlainText {

QString tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // Rich text that says the plain text: escaped, its blanks and line breaks kept.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setTip(QWidget& widget, const QString& text) { widget.setToolTip(tip(text)); }

void label(QLabel& label) { label.setTextFormat(Qt::PlainText); }

void messageBox(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, which does not follow the box's format.
    for (QLabel* part : box.findChildren<QLabel*>()) part->setTextFormat(Qt::PlainText);
}

bool tipWhenCut(QEvent* event, QWidget& widget, const QString& whole, const std::function<bool()>& cut) {
    if (event->type() != QEvent::ToolTip) return false;
    if (cut()) QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip(whole), &widget);
    else QToolTip::hideText();
    return true;
}

} // namespace orlix::PlainText
