// The tray icon and its two-entry menu. The menu's titles are set each time it opens, so they follow
// the language; the icon and tooltip follow the selected printer and the unseen notices.
#include "App/Main/AppDelegate.hpp"

#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"
#include "App/ContentView/ContentView.hpp"
#include "App/Shell/TrayIcon.hpp"
#include "App/Shell/TrayLook.hpp"
#include "App/Theme/StateLooks.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"

namespace orlix {

namespace {

// The menu's items by position and their keys; the separator has none.
const char* const menuKeys[] = {"tray.open", nullptr, "tray.exit"};

void retitle(QMenu& menu) {
    const auto actions = menu.actions();
    for (qsizetype i = 0; i < qsizetype(std::size(menuKeys)) && i < actions.size(); ++i)
        if (menuKeys[i]) actions[i]->setText(L10n::t(menuKeys[i]));
}

} // namespace

void AppDelegate::makeStatusItem() {
    menu_ = std::make_unique<QMenu>();
    connect(menu_->addAction(QString()), &QAction::triggered, this, [this] { openByPerson(std::nullopt); });
    menu_->addSeparator();
    connect(menu_->addAction(QString()), &QAction::triggered, this, [] { QCoreApplication::quit(); });
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { retitle(*menu_); });
    // Some trays publish the menu before it is ever opened; give it its titles now and at every language change.
    retitle(*menu_);
    connect(&L10n::shared(), &L10n::codeChanged, this, [this] { retitle(*menu_); });

    item_ = std::make_unique<QSystemTrayIcon>();
    item_->setContextMenu(menu_.get());
    updateIcon();
    item_->show();
}

void AppDelegate::updateIcon() {
    if (content_) content_->refresh();
    if (!item_ || !model_) return;
    const auto selected = model_->selected();
    const PrinterState state = model_->stateOf(selected);
    const bool bell = model_->unseenNotices() > 0;
    item_->setIcon(TrayIcon::image(StateLooks::tray(state.kind), bell));
    item_->setToolTip(TrayLook::shownTooltip(selected, state, [](std::string_view key) { return L10n::t(key); }));
}

} // namespace orlix
