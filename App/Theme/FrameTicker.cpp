// Follows the widget's show and hide events. All tickers share one timer, so the frames of every
// animated drawing come at the same moment and the window is drawn, and sent to the screen, once per
// display frame however many drawings move.
#include "App/Theme/FrameTicker.hpp"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace orlix {

class FrameTicker::Frames : public QObject {
public:
    static Frames& shared() {
        static Frames* frames = new Frames(QCoreApplication::instance());
        return *frames;
    }

    void add(FrameTicker* ticker) {
        if (std::find(tickers_.begin(), tickers_.end(), ticker) == tickers_.end()) tickers_.emplace_back(ticker);
        if (!timer_.isActive()) timer_.start();
    }
    void remove(FrameTicker* ticker) {
        std::erase_if(tickers_, [ticker](const QPointer<FrameTicker>& t) { return !t || t == ticker; });
        if (tickers_.empty()) timer_.stop();
    }
    bool has(const FrameTicker* ticker) const {
        return std::any_of(tickers_.begin(), tickers_.end(), [ticker](const auto& t) { return t == ticker; });
    }

private:
    explicit Frames(QObject* parent) : QObject(parent) {
        timer_.setInterval(intervalMs);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // A frame may stop a ticker (or make one): the list is walked as it was.
            const std::vector<QPointer<FrameTicker>> now = tickers_;
            for (const auto& t : now)
                if (t && has(t)) t->onFrame_();
        });
    }

    QTimer timer_;
    std::vector<QPointer<FrameTicker>> tickers_;
};

FrameTicker::FrameTicker(QWidget& widget, std::function<void()> onFrame)
    : QObject(&widget), widget_(widget), onFrame_(std::move(onFrame)) {
    if (!onFrame_) onFrame_ = [this] { widget_.update(); };
    widget_.installEventFilter(this);
    follow();
}

FrameTicker::~FrameTicker() { Frames::shared().remove(this); }

void FrameTicker::setWanted(bool wanted) {
    wanted_ = wanted;
    follow();
}

bool FrameTicker::running() const { return Frames::shared().has(this); }

bool FrameTicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) follow();
    return QObject::eventFilter(watched, event);
}

void FrameTicker::follow() {
    const bool on = wanted_ && widget_.isVisible();
    if (on) Frames::shared().add(this);
    else Frames::shared().remove(this);
}

} // namespace orlix
