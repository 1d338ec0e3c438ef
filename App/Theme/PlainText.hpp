// Texts from outside (document titles, printer names, serials, notice and log texts, CUPS
// descriptions) are shown exactly as typed. Qt reads anything that looks like markup in a label, a
// tooltip or a message box as rich text; these make such places take the text as plain text, and give
// a one-line text that is cut its whole text as tooltip.
#pragma once

#include <functional>

#include <QString>

class QEvent;
class QLabel;
class QMessageBox;
class QWidget;

namespace orlix::PlainText {

// A tooltip text that shows `text` as it is, "<b>" and all (markup-free text stays as it is).
QString tip(const QString& text);
// Sets the widget's tooltip to `text` shown as it is; an empty text removes the tooltip.
void setTip(QWidget& widget, const QString& text);

// The label shows its text as typed.
void label(QLabel& label);
// The message box shows its text and informative text as typed.
void messageBox(QMessageBox& box);

// For a widget's event(): on a tooltip event, shows `whole` when `cut` answers true (the one-line text
// is cut where it is painted) and hides any tooltip otherwise; other events cost nothing. Answers
// whether the event was a tooltip event.
bool tipWhenCut(QEvent* event, QWidget& widget, const QString& whole, const std::function<bool()>& cut);

} // namespace orlix::PlainText
