// The language panel: "follow the system" and the nine languages, each with its flag and its name in
// itself, in a 210-point panel with no head. The current choice is tinted and semibold; a click hands
// the code ("" for the system's language) to the root view, which applies it and closes the panel.
// Rows are kept by code and updated in place.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>

#include "App/Overlays/PanelShell.hpp"

namespace orlix {

// One row: the flag at 22 × 14 (an empty place of that size for the automatic row), 10 points, the
// name (14 points, semibold when on, cut with "…"), padded 10, on a box of radius 9 tinted when on.
class LangRow : public QAbstractButton {
    Q_OBJECT

public:
    LangRow(const std::string& code, std::function<void()> action, QWidget* parent = nullptr);

    void set(const QString& name, bool on);
    const std::string& code() const { return code_; }
    bool on() const { return on_; }
    QRectF flagRect() const;
    QRectF nameRect() const;
    // The name does not fit (it is cut, and its tooltip shows it whole).
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string code_; // empty for the automatic row
    bool on_ = false;
};

class LanguagePanel : public PanelShell {
    Q_OBJECT

public:
    explicit LanguagePanel(std::function<void(const std::string& code)> onPick, QWidget* parent = nullptr);

    // `current` is the language in force; `automatic` when the settings follow the system.
    void show(const QString& current, bool automatic);
    // The rows in order: the automatic one first.
    const std::vector<LangRow*>& rows() const { return rows_; }
    LangRow* row(const std::string& code) const;

    static constexpr int panelWidth = 210;
    static constexpr int panelMaxHeight = 440;

private:
    std::function<void(const std::string&)> onPick_;
    std::vector<LangRow*> rows_;
};

} // namespace orlix
