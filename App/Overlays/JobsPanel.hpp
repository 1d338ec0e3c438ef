// The jobs panel in its first form: the job groups, one block per printer, each job's name and state.
// Rows are rebuilt from the groups at each refresh; the panel keeps no copy of the service's data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Overlays/PanelFrame.hpp"
#include "App/Overlays/Rules/JobGroups.hpp"

namespace orlix {

class JobsPanel : public PanelFrame {
    Q_OBJECT

public:
    explicit JobsPanel(QWidget* parent = nullptr);

    void show(const std::vector<JobGroup>& groups, int width, int maxHeight, const std::optional<std::string>& reveal);
    const std::optional<std::string>& reveal() const { return reveal_; }

private:
    std::optional<std::string> reveal_;  // the serial whose group is to come into view
};

} // namespace orlix
