// The whole content of the window, fixed at 760 × 620: the header band, the tab strip, the screen of
// the selected tab and the auto-hide footer stacked in a column, and at most one floating panel over
// them. It owns which panel is open, works out the header's figures from the model at each refresh,
// tells the model which printers the open jobs panel shows, and applies a language picked in the
// language panel. Only this view listens to the model, the language, the shell and the updater; it
// joins them into one coalesced refresh per event-loop turn and hands it down.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "App/ContentView/Panel.hpp"
#include "App/Shell/Shell.hpp"

namespace orlix {

class Footer;
class HeaderBand;
class L10n;
class Model;
class PanelLayer;
class PrinterScreen;
class SelfUpdater;
class StatusScreen;
class TabStrip;
struct JobGroup;

class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 760;
    static constexpr int height = 620;

    ContentView(Model& m, L10n& l10n, Shell& shell, SelfUpdater& updater, QWidget* parent = nullptr);
    ~ContentView() override;

    Panel panel() const { return panel_; }
    const std::optional<std::string>& reveal() const { return reveal_; }

    // The only way the open panel changes (besides the two panel actions, which call it first).
    void open(Panel p);
    // A language chosen in the language panel ("" follows the computer): saved, applied, logged.
    void pickLanguage(const std::string& code);

    // Reads everything shown again, now.
    void refresh();
    // Asks for one refresh at the next turn of the event loop; asks made before it runs join it.
    void scheduleRefresh();

    HeaderBand* header() const { return header_; }
    TabStrip* tabStrip() const { return tabs_; }
    // The screen of the selected tab, and which of the four it is.
    QWidget* screen() const { return screen_; }
    std::optional<Tab> screenTab() const { return screenTab_; }
    StatusScreen* statusScreen() const;
    PrinterScreen* printerScreen() const { return printer_; }
    Footer* footer() const { return footer_; }
    PanelLayer* panelLayer() const { return layer_; }

signals:
    // A refresh ran.
    void refreshed();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showScreen();
    QWidget* makeScreen(Tab tab);
    void refreshScreen();
    // Shows the printer tab when `shown` is 1 (true), else lets its screen go (false).
    bool showPrinterScreen(Tab shown);
    void showPanel(const std::vector<JobGroup>& groups);
    void watch(std::set<std::string> serials);
    void revised();

    Model& m_;
    L10n& l10n_;
    Shell& shell_;
    SelfUpdater& updater_;
    Panel panel_ = Panel::none;         // the open floating panel
    std::optional<std::string> reveal_; // the printer whose group the jobs panel brings into view
    std::set<std::string> watched_;     // what the model's watched set was last given
    bool refreshQueued_ = false;        // a coalesced refresh is on its way

    HeaderBand* header_;
    TabStrip* tabs_;
    QWidget* screenArea_;
    QWidget* screen_ = nullptr;
    std::optional<Tab> screenTab_;     // which screen screen_ is
    PrinterScreen* printer_ = nullptr; // the printer tab while it shows
    Footer* footer_;
    PanelLayer* layer_;
    Panel shownPanel_ = Panel::none; // the kind of the panel widget the layer holds
};

} // namespace orlix
