// Tabs in a row without spacing; the strip's own background shows where no tab is selected.
#include "App/Chrome/TabStrip.hpp"

#include <QHBoxLayout>

#include "App/Chrome/TabButton.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Builds one tab per title and leaves the selection with the owner of the binding. A click hands
// the tab's index to set, then refresh asks get which tab to highlight, so the strip shows what
// the owner holds and not merely what was pressed. A change made elsewhere therefore needs a call
// to refresh or setTitles to show up here.
const std::vector<std::string>& TabStrip::standardIcons() {
    static const std::vector<std::string> icons = {
        "M 2,12 L 6.5,12 L 9.5,5 L 14.5,19 L 17.5,12 L 22,12",
        "M 6.5,9 L 6.5,3.5 L 17.5,3.5 L 17.5,9 M 6.5,17.5 L 4,17.5 A 2,2 0 0 1 2,15.5 L 2,11 A 2,2 0 0 1 4,9 "
        "L 20,9 A 2,2 0 0 1 22,11 L 22,15.5 A 2,2 0 0 1 20,17.5 L 17.5,17.5 M 6.5,14 L 17.5,14 L 17.5,21 "
        "L 6.5,21 Z",
        "M 3,7 L 11,7 M 15,7 L 21,7 M 13,4.5 L 13,9.5 M 3,17 L 7,17 M 11,17 L 21,17 M 9,14.5 L 9,19.5",
        "M 12,2.5 A 9.5,9.5 0 1 1 11.99,2.5 Z M 12,11 L 12,17 M 12,7.4 L 12,7.6",
    };
    return icons;
}

TabStrip::TabStrip(QStringList titles, Binding selected, std::vector<std::string> icons, QWidget* parent)
    : QWidget(parent), selected_(std::move(selected)) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Zavren::tab);
    setPalette(palette);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        std::optional<std::string> icon;
        // The icon list may be shorter than the titles: with four titles and two icons, tabs 2 and
        // 3 show text only.
        if (static_cast<std::size_t>(i) < icons.size()) icon = icons[static_cast<std::size_t>(i)];
        auto* tab = new TabButton(titles[i], icon, this);
        connect(tab, &QAbstractButton::clicked, this, [this, i] {
            if (selected_.set) selected_.set(i);
            refresh();
        });
        // Equal stretch and the tabs' Ignored width policy together keep a long title from
        // widening its tab.
        row->addWidget(tab, 1, Qt::AlignVCenter);
        tabs_.push_back(tab);
    }
    bottomLine_ = new QWidget(this);
    bottomLine_->setAutoFillBackground(true);
    QPalette linePalette = bottomLine_->palette();
    linePalette.setColor(QPalette::Window, hexColor(0xFFDADADA));
    bottomLine_->setPalette(linePalette);
    bottomLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void TabStrip::setTitles(const QStringList& titles) {
    // Adds or removes no tabs: surplus titles are dropped, and tabs beyond a shorter list keep
    // their text.
    for (int i = 0; i < count() && i < titles.size(); ++i) tabs_[static_cast<std::size_t>(i)]->setText(titles[i]);
    refresh();
}

void TabStrip::refresh() {
    // Without a getter, -1 matches no index and clears every highlight.
    const int selected = selected_.get ? selected_.get() : -1;
    for (int i = 0; i < count(); ++i) tabs_[static_cast<std::size_t>(i)]->setSelected(i == selected);
    bottomLine_->raise();
}

TabButton* TabStrip::tab(int index) const {
    return index >= 0 && index < count() ? tabs_[static_cast<std::size_t>(index)] : nullptr;
}

void TabStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The line is outside the row layout, so it has to be placed by hand at each resize.
    bottomLine_->setGeometry(0, height() - 1, width(), 1);
    bottomLine_->raise();
}

} // namespace orlix
