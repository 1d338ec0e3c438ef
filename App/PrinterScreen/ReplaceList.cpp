// The confirmation is a window-modal message box answered through `finished`; however it goes, the
// question is over.
#include "App/PrinterScreen/ReplaceList.hpp"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"
#include "App/PrinterScreen/ListRow.hpp"
#include "App/PrinterScreen/PanelHeading.hpp"

namespace orlix {

ReplaceList::ReplaceList(Model& m, std::string serial, std::function<void(std::int64_t)> replace,
                         std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_(m), serial_(std::move(serial)), replace_(std::move(replace)), close_(std::move(close)) {
    setMinimumWidth(minWidth);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(6, 6, 6, 6);
    column_->setSpacing(2);
    heading_ = panelHeading(this);
    column_->addWidget(heading_);
    column_->addStretch(1);
    refresh();
}

ReplaceList::~ReplaceList() {
    if (box_) box_->deleteLater();
}

void ReplaceList::refresh() {
    setPanelHeading(*heading_, L10n::t("printer.replace.head"));
    std::map<std::int64_t, ListRow*> kept;
    int at = 1;
    for (const auto& e : m_.book()->all()) {
        ListRow* row = this->row(e.number);
        if (!row) {
            const std::int64_t number = e.number;
            row = new ListRow([this, number] {
                if (auto entry = m_.book()->byNumber(number)) ask(*entry);
            }, this);
        }
        ListRow::Fields f;
        f.name = QString::fromStdString(e.queueName);
        f.sub = e.serial.empty() ? L10n::t("printer.unbound")
                                 : L10n::t("printer.serial.fmt", {QString::fromStdString(e.serial)});
        row->set(f);
        column_->removeWidget(row);
        column_->insertWidget(at++, row);
        row->show();
        kept[e.number] = row;
    }
    for (auto& [number, row] : rows_) {
        if (!kept.count(number)) { row->hide(); row->deleteLater(); }
    }
    rows_ = std::move(kept);
    adjustSize();
}

ListRow* ReplaceList::row(std::int64_t number) const {
    const auto it = rows_.find(number);
    return it == rows_.end() ? nullptr : it->second;
}

void ReplaceList::ask(const PrinterEntry& e) {
    if (box_) return;
    asking_ = e;
    auto* box = new QMessageBox(window());
    box->setIcon(QMessageBox::NoIcon);
    box->setText(L10n::t("printer.new.replace"));
    box->setInformativeText(L10n::t("printer.replace.ask",
                                    {QString::fromStdString(e.queueName), QString::fromStdString(serial_),
                                     e.serial.empty() ? QStringLiteral("\u2013") : QString::fromStdString(e.serial)}));
    QPushButton* yes = box->addButton(L10n::t("printer.replace.yes"), QMessageBox::AcceptRole);
    box->addButton(L10n::t("dialog.cancel"), QMessageBox::RejectRole);
    const QPointer<ReplaceList> self(this);
    connect(box, &QMessageBox::finished, box, [self, box, yes] {
        box->deleteLater();
        if (!self) return;
        const bool confirmed = box->clickedButton() == yes;
        const auto entry = self->asking_;
        self->asking_.reset();
        if (confirmed && entry && self->replace_) self->replace_(entry->number);
    });
    box_ = box;
    box->open();
}

}  // namespace orlix
