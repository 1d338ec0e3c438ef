// The printer queue under the hero card: a heading with the count of unfinished jobs, and a framed
// list of them, oldest first, one row per job (keyed by its id, updated in place) with its position,
// name, details, a state pill and Cancel; an empty queue shows the tray symbol and its text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "App/Theme/CardSurface.hpp"
#include "OrlixCore/Service/JobRecord.hpp"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orlix {

class LineText;
class Model;
class Pill;
class SmallButton;

class QueueHeader : public QWidget {
    Q_OBJECT

public:
    explicit QueueHeader(QWidget* parent = nullptr);

    void setCount(std::size_t count);
    LineText* title() const { return title_; }
    QLabel* badge() const { return badge_; }

private:
    LineText* title_;
    QLabel* badge_;
};

class QueueRow : public QWidget {
    Q_OBJECT

public:
    QueueRow(Model& m, QWidget* parent = nullptr);

    void setJob(int n, const JobRecord& job, bool printing);

    const std::string& jobId() const { return id_; }
    bool printing() const { return printing_; }
    int position() const { return n_; }
    LineText* name() const { return name_; }
    LineText* details() const { return details_; }
    Pill* pill() const { return pill_; }
    SmallButton* cancel() const { return cancel_; }

    // The parts a row derives from its job.
    static bool needsHand(const JobRecord& job);
    static QString stateText(const JobRecord& job);
    static QString detailsLine(const JobRecord& job);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Model& m_;
    std::string id_;
    int n_ = 0;
    bool printing_ = false;
    QWidget* badgeSlot_;
    LineText* name_;
    LineText* details_;
    Pill* pill_;
    SmallButton* cancel_;
};

class QueueList : public CardSurface {
    Q_OBJECT

public:
    QueueList(Model& m, QWidget* parent = nullptr);

    void setQueue(const std::vector<JobRecord>& queue, const std::optional<std::string>& live);

    // The rows in queue order (empty while the queue is).
    std::vector<QueueRow*> rows() const;
    QScrollArea* scroller() const { return scroll_; }
    QWidget* emptyView() const { return empty_; }
    QLabel* emptyText() const { return emptyText_; }

private:
    Model& m_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* stack_;
    QWidget* empty_;
    QLabel* emptyText_;
    std::map<std::string, QueueRow*> rows_; // by job id
    std::vector<std::string> order_;        // ids in queue order
};

} // namespace orlix
