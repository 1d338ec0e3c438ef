// Tab 0 of the window: the hero card over the printer queue's heading and list. It keeps no data of
// its own: every refresh derives a fresh status model from the model and hands it down. Made new
// each time the status tab comes to be shown, so the card's record of a pressed Cancel starts anew.
#pragma once

#include <QWidget>

namespace orlix {

class HeroCard;
class Model;
class QueueHeader;
class QueueList;

class StatusScreen : public QWidget {
    Q_OBJECT

public:
    explicit StatusScreen(Model& m, QWidget* parent = nullptr);

    // Reads the model afresh.
    void refresh();

    HeroCard* card() const { return card_; }
    QueueHeader* queueHeader() const { return header_; }
    QueueList* queueList() const { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The shadows follow the card and the list: drawn again when either moves or changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Model& m_;
    HeroCard* card_;
    QueueHeader* header_;
    QueueList* list_;
};

} // namespace orlix
