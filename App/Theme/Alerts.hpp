// The window's alerts: a question before an action that removes, replaces or resets something, and a
// message with one button. Both show their texts as typed. A question's default and escape button is
// its cancel button, and Return or Enter never press its confirm button, even when that one has the
// keyboard focus: only a click (or Space on it) confirms.
#pragma once

#include <QString>

class QMessageBox;
class QPushButton;
class QWidget;

namespace orlix::Alerts {

struct Question {
    QMessageBox* box = nullptr;
    QPushButton* confirm = nullptr;
    QPushButton* cancel = nullptr;
};

// A window-modal question over `parent` (not shown yet: the caller connects `finished` and opens it).
// `destructive` gives the confirm button the destructive role.
Question ask(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
             const QString& cancelText, bool destructive);

// A window-modal message with one button (not shown yet).
QMessageBox* message(QWidget* parent, const QString& text, const QString& okText);

} // namespace orlix::Alerts
