// The notice panel in its first form: one row per notice, newest first. A job notice's row opens the
// jobs of its printer; the new-printer notice's row leads to the printer screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "App/Overlays/PanelFrame.hpp"
#include "OrlixCore/Service/Notice.hpp"

namespace orlix {

class NoticePanel : public PanelFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const std::string& serial)> onOpenJobs;
        std::function<void()> onNewPrinter;
    };

    explicit NoticePanel(Actions actions, QWidget* parent = nullptr);

    void show(const std::vector<Notice>& notices, int width, int maxHeight);

    // The text of a notice's row.
    static QString textOf(const Notice& notice);

private:
    Actions actions_;
};

} // namespace orlix
