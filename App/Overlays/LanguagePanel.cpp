// A picked code is handed on at the next turn of the event loop, so the panel may go after the click.
#include "App/Overlays/LanguagePanel.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "App/Chrome/Flag.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

constexpr double pad = 10;
constexpr double flagWidth = 22;
constexpr double flagHeight = 14;
constexpr double gap = 10;

} // namespace

// The empty code of the automatic row becomes the object name "lang-auto". The action may be
// empty; the row then does nothing when clicked.
LangRow::LangRow(const std::string& code, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), code_(code) {
    setObjectName(QString::fromStdString("lang-" + (code.empty() ? std::string("auto") : code)));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

// Returns early when neither name nor state changed. Otherwise the layout is asked again as well
// as the paint, because the semibold weight changes the width of the name.
void LangRow::set(const QString& name, bool on) {
    setAccessibleName(name);
    if (name == text() && on == on_) return;
    setText(name);
    on_ = on;
    setFont(Fonts::system(14, on ? QFont::DemiBold : QFont::Normal));
    updateGeometry();
    update();
}

// The line is as high as the taller of flag and font: a font 17 high gives 17 + 20 = 37, while a
// very small one still leaves room for the flag's 14.
QSize LangRow::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double line = std::max(flagHeight, std::ceil(metrics.height()));
    return {static_cast<int>(2 * pad + flagWidth + gap + Painting::textWidth(font(), text())),
            static_cast<int>(line + 2 * pad)};
}

// Leaves the name out of the width (20 + 22 + 10 = 52), so a narrow panel can squeeze the row and
// the name is cut.
QSize LangRow::minimumSizeHint() const { return {static_cast<int>(2 * pad + flagWidth + gap), sizeHint().height()}; }

QRectF LangRow::flagRect() const {
    return Mirror::rect(*this, QRectF(pad, (height() - flagHeight) / 2, flagWidth, flagHeight));
}

// In a row 210 wide the name starts at 42 and has 158 points. Below a width of 52 nothing is left,
// and the clamp keeps the width from turning negative.
QRectF LangRow::nameRect() const {
    return Mirror::rect(*this,
                        QRectF(pad + flagWidth + gap, 0, std::max(0.0, width() - 2 * pad - flagWidth - gap), height()));
}

// Measures against the same rectangle paintEvent() draws the name in, so the tooltip and the drawn
// cut go by the same width.
bool LangRow::isCut() const { return Painting::cut(font(), text(), nameRect().width()); }

bool LangRow::event(QEvent* event) {
    if (PlainText::tipWhenCut(event, *this, text(), [this] { return isCut(); })) return true;
    return QAbstractButton::event(event);
}

// The tint of the current choice wins over the pressed look, so pressing the chosen row changes
// nothing in its box.
void LangRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (on_) Painting::roundedBox(painter, QRectF(rect()), 9, Zavren::chosen, Qt::transparent, 0);
    else if (isDown())
        Painting::roundedBox(painter, QRectF(rect()), 9, withOpacity(Zavren::wash, 0.8), Qt::transparent, 0);
    if (!code_.empty()) Flags::paint(painter, flagRect(), QString::fromStdString(code_));
    Painting::oneLine(painter, nameRect(), text(), font(), Zavren::ink, Qt::AlignVCenter | Mirror::leading(*this));
}

LanguagePanel::LanguagePanel(std::function<void(const std::string&)> onPick, QWidget* parent)
    : PanelShell(parent), onPick_(std::move(onPick)) {
    setObjectName("langPanel");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The empty code goes first and the languages follow in the order of L10n::languages(). show()
    // relies on exactly this order.
    std::vector<std::string> codes{""};
    for (const auto& language : L10n::languages()) codes.emplace_back(language.code);
    for (const std::string& code : codes) {
        QPointer<LanguagePanel> self(this);
        auto* row = new LangRow(
            code,
            [self, code] {
                // This timer has no context object and may fire after the panel is gone, so the
                // guarded pointer must be checked before onPick_ is touched.
                QTimer::singleShot(0, [self, code] {
                    if (self && self->onPick_) self->onPick_(code);
                });
            },
            body);
        column->addWidget(row);
        rows_.push_back(row);
    }
    column->addStretch(1);
    setContent(body);
}

// An empty code finds the automatic row; a code without a row gives null.
LangRow* LanguagePanel::row(const std::string& code) const {
    for (LangRow* r : rows_)
        if (r->code() == code) return r;
    return nullptr;
}

// Walks the languages in step with the rows, starting at 1 behind the automatic one, so the list
// must be the same as at construction. While the system is followed, the language in force is not
// marked as well: only the automatic row is on.
void LanguagePanel::show(const QString& current, bool automatic) {
    rows_.front()->set(L10n::t("settings.lang.auto"), automatic);
    std::size_t i = 1;
    for (const auto& language : L10n::languages()) {
        const QString code = QString::fromUtf8(language.code.data(), static_cast<qsizetype>(language.code.size()));
        rows_[i++]->set(QString::fromUtf8(language.name.data(), static_cast<qsizetype>(language.name.size())),
                        !automatic && code == current);
    }
    fit(panelWidth, panelMaxHeight);
}

} // namespace orlix
