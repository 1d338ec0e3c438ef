// The language panel in its first form: "same as this computer" and the nine languages, each named
// in itself, as radio rows; a click picks that code (empty for the computer's language).
#pragma once

#include <functional>
#include <string>

#include "App/Overlays/PanelFrame.hpp"

namespace orlix {

class LanguagePanel : public PanelFrame {
    Q_OBJECT

public:
    explicit LanguagePanel(std::function<void(const std::string& code)> onPick, QWidget* parent = nullptr);

    // `current` is the language in force; `automatic` when the settings follow the computer.
    void show(const QString& current, bool automatic);

private:
    std::function<void(const std::string&)> onPick_;
};

} // namespace orlix
