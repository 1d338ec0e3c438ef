// The one status window: fixed at 760 x 620, titled "Zavren Orlix". Its close button hides it
// instead of closing (the application lives in the tray), and its place on screen is kept across
// launches under "MainWindow".
#pragma once

#include <QWidget>

namespace orlix {

class StatusWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 760;
    static constexpr int height = 620;

    // Takes `content` as its only child, laid out over the whole window.
    explicit StatusWindow(QWidget* content);

    QWidget* content() const { return content_; }

signals:
    // The close button was pressed; the window is still there.
    void closeRequested();
    void minimized();
    void restored();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void placeOnScreen();

    QWidget* content_;    // the root view
    bool placed_ = false; // the saved or centred place was applied
};

} // namespace orlix
