// The heading of one printer's block in the jobs panel: a state dot, the queue name (with "(on show)"
// when it is the printer the screens show) and the job count; below, unless the printer is ready, its
// state title (amber and semibold when it needs a person); and for a printer needing a person that is
// not on show, the hint. Title and hint wrap.
#pragma once

#include <QWidget>

#include "App/Overlays/Rules/JobGroups.hpp"

class QLabel;

namespace orlix {

class GroupHeader : public QWidget {
    Q_OBJECT

public:
    explicit GroupHeader(QWidget* parent = nullptr);

    void setGroup(const JobGroup& g, bool viewed);

    // What the first line shows, for tests and accessibility.
    const QString& name() const { return name_; }
    const QString& viewing() const { return viewing_; }
    const QString& count() const { return count_; }
    const QColor& dot() const { return dot_; }
    QLabel* title() const { return title_; }
    QLabel* hint() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Line;
    Line* line_;
    QLabel* title_;
    QLabel* hint_;
    QString name_;
    QString viewing_;
    QString count_;
    QColor dot_;
};

} // namespace orlix
