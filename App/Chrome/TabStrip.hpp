// The row of tabs under the header: each tab a stroked icon and a title, all tabs equally wide, on the
// tab-strip grey with a 1-point line along the bottom over the tabs and a 1-point divider on each
// tab's trailing edge. Pressing tab i writes i to the bound selection (the shell's tab); the strip
// highlights whichever tab the selection names, none when it names no tab.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

namespace orlix {

class TabButton;

class TabStrip : public QWidget {
    Q_OBJECT

public:
    // The two-way binding: how to read the selection and how to write it.
    struct Binding {
        std::function<int()> get;
        std::function<void(int)> set;
    };

    TabStrip(QStringList titles, Binding selected, std::vector<std::string> icons, QWidget* parent = nullptr);

    // Reads the titles and the selection again.
    void setTitles(const QStringList& titles);
    void refresh();

    TabButton* tab(int index) const;
    int count() const { return static_cast<int>(tabs_.size()); }

    // The tab strip's four icons: a pulse line, a printer, two sliders, a circled letter i.
    static const std::vector<std::string>& standardIcons();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Binding selected_;
    std::vector<TabButton*> tabs_;
    QWidget* bottomLine_; // over the tabs
};

} // namespace orlix
