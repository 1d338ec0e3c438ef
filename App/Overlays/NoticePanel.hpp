// The notice panel: the notices of the notice center, newest first, each with an unread dot, an icon in
// its accent colour, its title, a detail line, the printer and time with a state chip, and ✕ to remove
// it. The head offers "Mark all as read" while a notice is unread and "Clear resolved" while one is not
// open. A click on a row marks it read and, for an open notice, jumps to where the person can act: the
// jobs of its printer, or the printer screen for a new printer. Rows are kept by notice id and updated
// in place from one copy of the list taken at each refresh.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QScrollArea>

#include "App/Overlays/PanelShell.hpp"
#include "OrlixCore/Service/Notice.hpp"

class QAbstractButton;
class QVBoxLayout;

namespace orlix {

class Chip;
class LineText;
class LinkButton;
class Model;
class PanelTitle;

// One notice's row: clickable outside its ✕, tinted while unread.
class BellRow : public QWidget {
    Q_OBJECT

public:
    BellRow(std::function<void()> onClick, std::function<void()> onRemove, QWidget* parent = nullptr);

    void setNotice(const Notice& n);
    const Notice& notice() const { return n_; }
    QAbstractButton* removeButton() const { return remove_; }
    Chip* chip() const { return chip_; }
    LineText* titleText() const { return title_; }
    LineText* detailText() const { return detail_; }
    LineText* placeText() const { return place_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Mark;
    std::function<void()> onClick_;
    Notice n_;
    Mark* mark_;
    LineText* title_;
    LineText* detail_;
    LineText* place_;
    Chip* chip_;
    QAbstractButton* remove_;
    bool pressed_ = false;
};

class NoticePanel : public PanelShell {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const std::string& serial)> onOpenJobs;
        std::function<void()> onNewPrinter;
    };

    NoticePanel(Model& m, Actions actions, QWidget* parent = nullptr);

    // Draws the panel from a fresh copy of the notice list.
    void show(int width, int maxHeight);

    BellRow* row(std::int64_t id) const;
    LinkButton* readAll() const { return readAll_; }
    LinkButton* clear() const { return clear_; }
    QScrollArea* scroll() const { return scroll_; }

    // What a row shows of a notice (its colours are the notice rows' table in StateLooks).
    static QString title(const Notice& n);
    static QString detail(const Notice& n);
    static QString placeAndTime(const Notice& n);
    // The chip's text and colour; no text for no chip.
    static std::pair<QString, QColor> chip(const Notice& n);

private:
    void showHead(const std::vector<Notice>& list);
    void showEmpty();
    void showRows(const std::vector<Notice>& list);
    // The row's action: marks it read, then jumps when it is open (queued: the jump may close the panel).
    void act(const Notice& n);

    Model& m_;
    Actions actions_;
    PanelTitle* title_;
    LinkButton* readAll_;
    LinkButton* clear_;
    QPointer<QScrollArea> scroll_;
    QVBoxLayout* rows_ = nullptr;
    std::map<std::int64_t, QPointer<BellRow>> byId_; // rows by notice id
};

} // namespace orlix
