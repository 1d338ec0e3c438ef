// The heading of a panel's head and of the printer screen's lists: the text in capitals by the
// current language's rules, 11-point semibold in the fact-label grey, on one line cut with "…".
#pragma once

#include <QWidget>

namespace orlix {

class PanelTitle : public QWidget {
    Q_OBJECT

public:
    explicit PanelTitle(const QString& text = {}, QWidget* parent = nullptr);

    // The text before upper-casing; upper-cased again by the language in force at each call.
    void setText(const QString& text);
    // What is shown.
    const QString& shown() const { return shown_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double points = 11;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString shown_;
};

} // namespace orlix
