// The about screen's log viewer: the log lines as taken when it was opened, in the monospaced font,
// selectable and never wrapped (long lines scroll sideways), 260 points high, padded 8 points on a
// tinted box of radius 12.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace orlix {

class LogViewer : public QWidget {
    Q_OBJECT

public:
    explicit LogViewer(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QPlainTextEdit* view() const { return view_; }

    static constexpr int areaHeight = 260;
    static constexpr int padding = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* view_;
};

} // namespace orlix
