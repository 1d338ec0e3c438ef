// A choice in a list: an 18-point ring (with a 9-point dot when on) and a 14-point text that wraps,
// 8 points apart, padded 4 points above and below. The whole row answers clicks; it keeps no state,
// so `on` changes only when its owner sets it.
#pragma once

#include <functional>

#include <QAbstractButton>

class QLabel;

namespace orlix {

class RadioRow : public QAbstractButton {
    Q_OBJECT

public:
    RadioRow(const QString& text, bool on, std::function<void()> action, QWidget* parent = nullptr);

    void setOn(bool on);
    bool on() const { return on_; }
    void setRowText(const QString& text);
    QString rowText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lines start at the row's leading edge, whatever the direction of the text itself.
    void alignText();

    class Ring;
    Ring* ring_;
    QLabel* label_;
    bool on_;
};

} // namespace orlix
