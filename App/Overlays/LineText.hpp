// One line of text in a font and colour, cut at its end with "…" when it does not fit; the whole text
// is then its tooltip. Takes the width it is given and no clicks of its own.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace orlix {

class LineText : public QWidget {
    Q_OBJECT

public:
    LineText(const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColour(const QColor& colour);
    const QString& text() const { return text_; }
    const QColor& colour() const { return colour_; }
    // The text does not fit and is cut.
    bool cut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString text_;
    QColor colour_;
};

} // namespace orlix
