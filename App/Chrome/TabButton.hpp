// One tab of the strip: icon and title in a row 8 points apart, padded 10 points left and right and
// 9 above and below, white when selected; its divider lies on its trailing edge.
#pragma once

#include <optional>
#include <string>

#include <QAbstractButton>

namespace orlix {

class TabButton : public QAbstractButton {
    Q_OBJECT

public:
    TabButton(const QString& title, std::optional<std::string> icon, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return selected_; }
    const std::optional<std::string>& icon() const { return icon_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double iconSide = 15;
    static constexpr double gap = 8;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the title is drawn in: its own, or what the tab leaves it.
    double titleRoom() const;

    std::optional<std::string> icon_; // the path text, when the tab has one
    bool selected_ = false;
};

} // namespace orlix
