// The 86-point band across the top of the window with the places of the three header buttons at its
// trailing end (jobs, notices, language). It shows the figures the root view works out and hands
// every press back through four actions: a button's own, or the band itself outside the buttons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QString>
#include <QWidget>

namespace orlix {

class SmallButton;

struct HeaderFigures {
    QString langName;           // the current language's own name
    QString langCode;           // its code
    std::size_t jobsCount = 0;  // jobs in the jobs panel
    bool jobsHand = false;      // one of them, or its printer, needs a person
    std::int64_t bellCount = 0; // notices not yet seen
};

struct HeaderActions {
    std::function<void()> onJobs;
    std::function<void()> onBell;
    std::function<void()> onLang;
    std::function<void()> onBackground;
};

class HeaderBand : public QWidget {
    Q_OBJECT

public:
    explicit HeaderBand(HeaderActions actions, QWidget* parent = nullptr);

    void show(const HeaderFigures& figures);
    const HeaderFigures& figures() const { return figures_; }

    SmallButton* jobsButton() const { return jobs_; }
    SmallButton* bellButton() const { return bell_; }
    SmallButton* langButton() const { return lang_; }

    static constexpr int height = 86;

    // A count as a badge shows it: the number up to 9, then "9+".
    static QString badge(std::int64_t count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    HeaderActions actions_;
    HeaderFigures figures_;
    SmallButton* jobs_;
    SmallButton* bell_;
    SmallButton* lang_;
};

} // namespace orlix
