// Qt presses the focused push button on Return when it is an auto-default one, and message box buttons
// are; the confirm button is made an ordinary one, so Return goes to the default, Cancel.
#include "App/Theme/Alerts.hpp"

#include <QMessageBox>
#include <QPushButton>

#include "App/Theme/PlainText.hpp"

namespace orlix::Alerts {

Question ask(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
             const QString& cancelText, bool destructive) {
    Question q;
    q.box = new QMessageBox(parent);
    q.box->setIcon(QMessageBox::NoIcon);
    q.box->setText(title);
    q.box->setInformativeText(text);
    q.confirm = q.box->addButton(confirmText, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    q.cancel = q.box->addButton(cancelText, QMessageBox::RejectRole);
    q.confirm->setAutoDefault(false);
    q.confirm->setDefault(false);
    q.box->setDefaultButton(q.cancel);
    q.box->setEscapeButton(q.cancel);
    q.confirm->setObjectName(QStringLiteral("confirm"));
    q.cancel->setObjectName(QStringLiteral("cancel"));
    PlainText::messageBox(*q.box);
    return q;
}

QMessageBox* message(QWidget* parent, const QString& text, const QString& okText) {
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::NoIcon);
    box->setText(text);
    QPushButton* ok = box->addButton(okText, QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    PlainText::messageBox(*box);
    return box;
}

} // namespace orlix::Alerts
