/*
 * Wraps a read-only plain text edit in a widget of fixed height that paints its own rounded,
 * tinted box. The constructor sets the edit up once; after that setText() replaces its whole
 * content and text() reads it back from the edit, so no second copy of the lines is kept here.
 */
#include "App/Screens/LogViewer.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "App/Theme/Painting.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The monospaced system font at 11.5 points of the design.
QFont monospaced() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Qt scales points to pixels by dpi / 72, and this factor cancels that: at 96 dpi the size is
    // 11.5 × 72 / 96 = 8.625 points, 11.5 pixels again.
    font.setPointSizeF(11.5 * 72.0 / (dpi > 0 ? dpi : 96.0));
    return font;
}

} // namespace

LogViewer::LogViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logViewer"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(padding, padding, padding, padding);
    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    // Comes after setReadOnly(), which sets interaction flags of its own.
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setWordWrapMode(QTextOption::NoWrap);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setFont(monospaced());
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Log lines read left to right in every language; the text sits at the frame's leading edge.
    view_->setLayoutDirection(Qt::LeftToRight);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, Zavren::tint);
    palette.setColor(QPalette::Text, Zavren::ink);
    view_->setPalette(palette);
    // The viewport leaves its rectangle unfilled, so the box from paintEvent() shows behind the
    // text.
    view_->viewport()->setAutoFillBackground(false);
    box->addWidget(view_);
    setFixedHeight(areaHeight + 2 * padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LogViewer::setText(const QString& text) { view_->setPlainText(text); }

QString LogViewer::text() const { return view_->toPlainText(); }

void LogViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(rect()), 12, Zavren::tint, Zavren::tint, 0);
}

} // namespace orlix
