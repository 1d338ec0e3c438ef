// The rows paint themselves: label and value share the width with at least 10 points between them,
// each cut at its end; the rectangles mirror in a right-to-left layout.
#include "App/PrinterScreen/FactCard.hpp"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "App/PrinterScreen/FilledIcon.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

class SpecRow : public QWidget {
public:
    explicit SpecRow(QWidget* parent) : QWidget(parent) {
        // With the Fixed vertical policy and the same height in sizeHint(), a layout gives the row
        // exactly rowHeight, however tall the card's surroundings are.
        setMinimumHeight(FactCard::rowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Stores the row for the next paint. The tooltip is only the value at this point; whether the
    // label is cut depends on the width, which can still change, so event() works the tip out
    // again when it is asked for.
    void set(const FactCard::Row& row, bool last) {
        row_ = row;
        last_ = last;
        PlainText::setTip(*this, row.value);
        setAccessibleName(row.label + ": " + row.value);
        update();
    }

    // The value is the tooltip; a label cut too comes with it.
    QString tip() const {
        // The label is measured against the same box that paintEvent() draws it in, so the tip and
        // the picture agree on whether it is cut.
        const Boxes b = boxes();
        const bool labelCut = Painting::cut(labelFont(), row_.label, b.label.width());
        return labelCut ? row_.label + ": " + row_.value : row_.value;
    }

    QSize sizeHint() const override { return {200, FactCard::rowHeight}; }

protected:
    static QFont labelFont() { return Fonts::system(12.5); }
    static QFont valueFont() { return Fonts::system(12.5, QFont::DemiBold); }

    struct Boxes {
        QRectF label, value;
    };
    // The label from the leading edge, the value at the trailing edge, at least 10 points apart.
    Boxes boxes() const {
        const double gap = 10;
        // A row narrower than the gap would give a negative width, so the space to share stops at
        // zero.
        const double avail = std::max(0.0, width() - gap);
        double labelW = Painting::textWidth(labelFont(), row_.label);
        double valueW = Painting::textWidth(valueFont(), row_.value);
        if (labelW + valueW > avail) {
            // Each keeps what it needs up to half; what one leaves goes to the other.
            const double half = avail / 2;
            // With a width of 210 there are 200 to share, and half is 100. A label of 60 and a
            // value of 180 become 60 and 140; a label of 150 and a value of 80 become 120 and 80;
            // two texts of 150 get 100 each. In each case the 10 points between them remain.
            if (labelW <= half) valueW = avail - labelW;
            else if (valueW <= half) labelW = avail - valueW;
            else labelW = valueW = half;
        }
        // Both boxes are worked out left to right, the value's measured back from the right edge,
        // and only then mirrored. Flooring puts their edges on whole pixels.
        return {Mirror::rect(*this, QRectF(0, 0, std::floor(labelW), height())),
                Mirror::rect(*this, QRectF(std::floor(width() - valueW), 0, std::floor(valueW), height()))};
    }

    bool event(QEvent* event) override {
        // The tip is refreshed before the base class handles the event, because that is where Qt
        // shows the tooltip. The other order would show the text of the previous width.
        if (event->type() == QEvent::ToolTip) PlainText::setTip(*this, tip());
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Boxes b = boxes();
        Painting::oneLine(painter, b.label, row_.label, labelFont(), Zavren::mutedRow,
                          Qt::AlignVCenter | Mirror::leading(*this));
        Painting::oneLine(painter, b.value, row_.value, valueFont(), row_.color.value_or(Zavren::factValue),
                          Qt::AlignVCenter | Mirror::trailing(*this));
        // The hairline fills the lowest pixel row inside the row's own height, so it adds nothing
        // to the card's height.
        if (!last_) painter.fillRect(QRectF(0, height() - 1, width(), 1), Zavren::line);
    }

private:
    FactCard::Row row_;
    // Starts true so that a row not yet set draws no hairline.
    bool last_ = true;
};

} // namespace

FactCard::FactCard(std::string icon, const QString& title, const std::vector<Row>& rows, QWidget* parent)
    : CardSurface(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 10, 16, 8);
    column_->setSpacing(0);
    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    head->setContentsMargins(0, 0, 0, 4);
    head->addWidget(new FilledIcon(std::move(icon), Zavren::purple, QSize(16, 16), this));
    title_ = TextStyles::label(13.5, QFont::DemiBold, Zavren::deep, this);
    head->addWidget(title_, 1);
    column_->addLayout(head);
    // This must come last: show() writes to title_ and adds rows to column_, so both have to
    // exist.
    show(title, rows);
}

// Matches the number of row widgets to the number of rows, then fills each one by position.
// Surplus widgets leave from the end and new ones are appended, so index i in rowWidgets_ remains
// the i-th row on the card.
void FactCard::show(const QString& title, const std::vector<Row>& rows) {
    title_->setText(title);
    while (rowWidgets_.size() > rows.size()) {
        QWidget* gone = rowWidgets_.back();
        rowWidgets_.pop_back();
        // deleteLater() waits for the event loop, so the row is hidden at once to stop it showing
        // and taking room until then. It has already left the list, so no later call can reach it.
        gone->hide();
        gone->deleteLater();
    }
    while (rowWidgets_.size() < rows.size()) {
        auto* row = new SpecRow(this);
        column_->addWidget(row);
        rowWidgets_.push_back(row);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Every row is set again, even an unchanged one, because being last can change: going from
        // two rows to three, the second must gain its hairline.
        static_cast<SpecRow*>(rowWidgets_[i])->set(rows[i], i + 1 == rows.size());
    }
    rows_ = rows;
}

// An index past the end gives null, so the caller has to check.
QWidget* FactCard::rowWidget(std::size_t i) const { return i < rowWidgets_.size() ? rowWidgets_[i] : nullptr; }

} // namespace orlix
