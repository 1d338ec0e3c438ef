// The small flag of a language code, drawn from rectangles, stars, circles and lines at any size: one
// for each language other than English, and the British flag for English and for any code it does not
// know (codes are matched exactly, case included). It fills the frame it is given.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace orlix {

namespace Flags {

// Draws the flag of `code` into `frame` (its own left-to-right coordinates, whatever the layout).
void paint(QPainter& painter, const QRectF& frame, const QString& code);

} // namespace Flags

class Flag : public QWidget {
    Q_OBJECT

public:
    explicit Flag(const QString& code = {}, QWidget* parent = nullptr);

    void setCode(const QString& code);
    const QString& code() const { return code_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString code_;
};

} // namespace orlix
