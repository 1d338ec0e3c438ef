// The live job's progress: a 10-point bar (a pale track and a fill as far as the pages printed, still
// while the job renders or waits, with a pale band sweeping through it while data flows), the page
// count and Cancel. The fraction of the fill stays within 0…1 whatever a record says; the count
// shows the stored numbers.
#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

#include "OrlixCore/Service/JobRecord.hpp"

namespace orlix {

class FrameTicker;
class LineText;
class SmallButton;

class ProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setProgress(std::int64_t pagesPrinted, std::int64_t pages, const QColor& accent, bool moving);
    bool moving() const { return moving_; }
    bool ticking() const;

    // The share of the bar the fill covers: pages printed over pages, within 0…1; 1 without a count.
    static double fraction(std::int64_t pagesPrinted, std::int64_t pages);
    // The sweep's position at time t: from −1 to 1 once every 1.8 seconds.
    static double sweep(double t);

    static constexpr int barHeight = 10;

    // As wide as the row lets it be.
    QSize sizeHint() const override { return {540, barHeight}; }
    QSize minimumSizeHint() const override { return {0, barHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t pagesPrinted_ = 0;
    std::int64_t pages_ = 0;
    QColor accent_;
    bool moving_ = false;
    FrameTicker* ticker_;
};

class ProgressRow : public QWidget {
    Q_OBJECT

public:
    ProgressRow(std::function<void()> onCancel, QWidget* parent = nullptr);

    void setJob(const JobRecord& job, const QColor& accent, bool moving, bool canceling);

    ProgressBar* bar() const { return bar_; }
    LineText* count() const { return count_; }
    SmallButton* cancel() const { return cancel_; }

    static constexpr int maxWidth = 540;

private:
    ProgressBar* bar_;
    LineText* count_;
    SmallButton* cancel_;
};

} // namespace orlix
