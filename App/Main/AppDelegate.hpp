// The application delegate: starts everything in order at launch, keeps the status window and the
// tray icon in step with the model, carries out the status-window policy, and stops the print
// service's workers when the application ends. Main thread only; it lives for the whole process.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QMenu>
#include <QSystemTrayIcon>

#include "App/Model/Model.hpp"
#include "App/Shell/RaisedFor.hpp"
#include "App/Shell/Shell.hpp"
#include "App/Shell/StartOptions.hpp"
#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/StatusWindowPolicy.hpp"
#include "SpoolWire/SpoolWire.hpp"

class QTimer;

namespace orlix {

class ContentView;
class Snapshot;
class SpoolServer;
class StatusWindow;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(StartOptions options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up, once the single-instance rule let this copy run.
    void launch();
    // The end: "exit" in the log, then every worker stopped (up to 5 s each).
    void terminate();

    // A person asked for the window (tray menu, a second copy, start-up); no tab keeps the tab it had.
    void openByPerson(std::optional<int> tab);
    // Back to the tray: the window hidden, its countdown gone.
    void hideToTray();

    const Shell& shell() const { return shell_; }

private:
    // Window (AppDelegateWindow.cpp).
    StatusWindow* makeWindow();
    void showPassive();
    void showActive();
    bool pointerOver();
    WindowPlace place() const;
    void carryOut(WindowAction action);
    void windowTick();
    void jobChanged(const JobRecord& job);
    bool windowShownNow() const;

    // Tray (AppDelegateTray.cpp).
    void makeSpoolServer();
    void makeStatusItem();
    void updateIcon();

    // Start-up helpers (AppDelegate.cpp).
    void lookNow();
    void lookWhileShown();
    // Runs the two window timers while the window shows, and rests them while it does not.
    void followWindow();
    std::optional<std::string> take(const SpoolWire::Header& header, const std::string& path);
    void snapshot(const QString& folder);

    StartOptions options_;                  // what this launch asked for
    Shell shell_;                           // the window state the views share
    StatusWindowPolicy policy_;             // when the window shows and hides by itself
    std::unique_ptr<StatusWindow> window_;  // made on first need, never released
    ContentView* content_ = nullptr;        // the window's root view, owned by the window
    std::unique_ptr<QSystemTrayIcon> item_; // the tray icon
    std::unique_ptr<QMenu> menu_;           // its menu
    SpoolServer* spool_ = nullptr;          // kept to the end of the process (see makeSpoolServer)
    RaisedFor raisedFor_;                   // jobs the window was already raised for
    std::optional<QPoint> popCursor_;       // the pointer when the window last popped up by itself
    Model* model_ = nullptr;                // the model, once made
    QTimer* lookTimer_ = nullptr;           // 2.0 s: status looks while the window shows
    QTimer* tickTimer_ = nullptr;           // 0.25 s: the status-window policy, while the window shows
    Snapshot* snapshot_ = nullptr;          // the screenshot mode, when asked for
    bool terminated_ = false;               // terminate ran
};

} // namespace orlix
