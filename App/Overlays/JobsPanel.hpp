// The jobs panel: the jobs of this computer grouped by printer, one block per printer with its heading
// and one row per job, in a scrolling list under the "JOBS ON THIS COMPUTER" head. Opened on a
// printer (`reveal`, a serial), it scrolls that printer's block to the top and lets it glow amber at
// 0.33 for 0.4 seconds, fading out over the next 1.6. Blocks are kept by printer number and rows by
// job id and updated in place, so hover and scroll survive a revision; nothing of the service's data
// is kept between refreshes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>

#include "App/Overlays/PanelShell.hpp"
#include "App/Overlays/Rules/JobGroups.hpp"

class QVBoxLayout;

namespace orlix {

class FrameTicker;
class GroupHeader;
class Model;

// One printer's block: its heading and its rows, padded 6 left and right and 4 above, on the glow's
// rounded box, with 8 points free below.
class GroupBlock : public QWidget {
    Q_OBJECT

public:
    GroupBlock(Model& m, QWidget* parent = nullptr);

    void setGroup(const JobGroup& g, bool viewed);
    GroupHeader* header() const { return header_; }
    // The row of a job id, while shown.
    QWidget* row(const std::string& id) const;
    // The rows' job ids in order.
    std::vector<std::string> order() const;
    void setGlow(double strength);
    double glow() const { return glow_; }

    static constexpr int below = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Model& m_;
    GroupHeader* header_;
    QVBoxLayout* rows_;
    std::map<std::string, QPointer<QWidget>> byId_; // rows by job id
    double glow_ = 0;                               // the glow's strength now
};

class JobsPanel : public PanelShell {
    Q_OBJECT

public:
    explicit JobsPanel(Model& m, QWidget* parent = nullptr);

    void show(const std::vector<JobGroup>& groups, int width, int maxHeight, const std::optional<std::string>& reveal);
    const std::optional<std::string>& reveal() const { return reveal_; }

    // The glow's strength at time t (seconds since 2001), 0 to 1.
    double flash(double t) const;
    double flash() const;
    // The block of a printer number, while shown.
    GroupBlock* block(std::int64_t number) const;
    QScrollArea* scroll() const { return scroll_; }
    // The scroll position the last bring-in aims at.
    std::optional<int> scrollTarget() const { return scrollTarget_; }

    // The glow's timing: full for `hold` seconds, then fading to nothing over `fade`.
    static constexpr double hold = 0.4;
    static constexpr double fade = 1.6;

private:
    void bringIn(const std::vector<JobGroup>& groups);
    void showEmpty();
    void showGroups(const std::vector<JobGroup>& groups);
    // A display frame while the glow changes: the block takes the glow's strength now.
    void glowFrame();

    Model& m_;
    std::optional<std::string> reveal_;                     // the serial to bring into view
    bool shownOnce_ = false;                                // the first show brings in
    std::optional<double> lastBringIn_;                     // when the glow last jumped to full
    std::vector<double> fades_;                             // when scheduled fades start, in order
    std::optional<std::int64_t> glowing_;                   // the printer number whose block glows
    QPointer<QScrollArea> scroll_;                          // the list, while there are groups
    QPointer<QWidget> body_;                                // what the list scrolls
    QVBoxLayout* blocks_ = nullptr;                         // the body's column of blocks
    std::map<std::int64_t, QPointer<GroupBlock>> byNumber_; // blocks by printer number
    std::optional<int> scrollTarget_;                       // where the bring-in scrolls to
    QPointer<QVariantAnimation> ease_;                      // the running scroll
    FrameTicker* frames_;                                   // repaints the glow while it changes
};

} // namespace orlix
