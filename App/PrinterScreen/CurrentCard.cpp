// The name button is a bezel-less button whose whole stretched rectangle takes clicks; its texts are
// children that let clicks through to it.
#include "App/PrinterScreen/CurrentCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "App/PrinterScreen/FilledIcon.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/PrinterScreen/PrinterTile.hpp"
#include "App/PrinterScreen/RoundIcon.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The button paints nothing and has no text of its own, so its size must come from the layout of
// its children. The size overrides below ask that layout; without them the button would not follow
// its texts.
class NameButton : public QAbstractButton {
public:
    explicit NameButton(QWidget* parent) : QAbstractButton(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setCursor(Qt::PointingHandCursor);
    }
    // The fallback sizes serve while no layout is set. CurrentCard installs the column right after
    // it makes the button.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(100, 40); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(0, 40); }
    // The count line wraps, so a narrower button may need to be taller. Passing on the layout's
    // height for width lets the row around the button give it that height.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

    LineText* name = nullptr;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override must exist; it is empty
    // because the child widgets do the drawing.
    void paintEvent(QPaintEvent*) override {}
    // The printer's whole name when it is cut.
    bool event(QEvent* event) override {
        // The name pointer is null until the card assigns it, hence the first check. When
        // tipWhenCut returns true the event ends here; otherwise the base class handles it as
        // usual.
        if (name && PlainText::tipWhenCut(event, *this, name->text(), [this] { return name->isCut(); })) return true;
        return QAbstractButton::event(event);
    }
};

} // namespace

CurrentCard::CurrentCard(Actions actions, QWidget* parent) : CardSurface(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    auto* tile = new PrinterTile(44, 12, 24, this);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    nameButton_ = new NameButton(this);
    auto* column = new QVBoxLayout(nameButton_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    caption_ = new LineText(Fonts::system(11), Zavren::muted, nameButton_);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(caption_);
    auto* line = new QHBoxLayout();
    line->setSpacing(10);
    name_ = new LineText(Fonts::system(14.5, QFont::Bold), Zavren::ink, nameButton_);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button borrows the label for its tooltip and does not own it through this field. Both
    // stay valid together because the label is the button's child.
    static_cast<NameButton*>(nameButton_)->name = name_;
    line->addWidget(name_, 0, Qt::AlignVCenter);
    // FilledIcon makes itself transparent to the mouse, so the triangle needs no attribute here,
    // unlike the texts.
    triangle_ = new FilledIcon(Symbols::triangleDown, Zavren::purple, QSize(8, 8), nameButton_);
    line->addWidget(triangle_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the triangle next to the name instead of at
    // the far edge.
    line->addStretch(1);
    column->addLayout(line);
    count_ = TextStyles::muted(QString(), nameButton_, 11.5);
    count_->setWordWrap(true);
    count_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(count_);
    row->addWidget(nameButton_, 1);
    // The callback is copied into the connection, so it outlives the Actions argument. An empty
    // one makes the click do nothing.
    connect(nameButton_, &QAbstractButton::clicked, this, [f = actions.name] {
        if (f) f();
    });

    // Both round buttons start with empty help texts; show() fills them in and decides whether
    // each is visible.
    rename_ = new RoundIcon("pencil", QString(), false, actions.rename, this);
    row->addWidget(rename_, 0, Qt::AlignVCenter);
    remove_ = new RoundIcon("xmark", QString(), true, actions.remove, this);
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

// Taking an argument, this hides the inherited show() for calls made through a CurrentCard. Every
// field is written on each call, so nothing of the previous state remains.
void CurrentCard::show(const Shown& shown) {
    caption_->setText(shown.caption);
    name_->setText(shown.name);
    nameButton_->setAccessibleName(shown.name);
    triangle_->setVisible(shown.triangle);
    // A hidden label takes no room in the column, so without a count the caption and name stand
    // alone. The text is emptied as well, so an old count does not linger in the label.
    count_->setVisible(shown.countLine.has_value());
    count_->setText(shown.countLine.value_or(QString()));
    rename_->setVisible(shown.rename);
    rename_->setHelp(shown.renameHelp);
    remove_->setVisible(shown.remove);
    remove_->setHelp(shown.removeHelp);
}

} // namespace orlix
