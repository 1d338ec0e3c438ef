// The program's entry: one copy per user (a second copy asks the first to show its window and leaves
// before it makes anything), SIGTERM and SIGINT as a clean quit, then the delegate's start-up and the
// main loop. Ending the loop logs "exit" and stops the print service's workers.
#include "App/Main/AppDelegate.hpp"
#include "App/Main/SimulatedControl.hpp"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include "App/L10n/Qt/TextFont.hpp"
#include "App/Shell/SignalQuit.hpp"
#include "App/Shell/SingleInstance.hpp"
#include "OrlixCore/Raster/PageMemory.hpp"

int main(int argc, char** argv) {
    using namespace orlix;
    PageMemory::giveBackLargeBlocks();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zavren"));
    QCoreApplication::setApplicationName(QStringLiteral("Orlix"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zavren Orlix"));
    // Closing the window hides it; the application lives in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::second) return 0;

    // The light look whatever the desktop's theme, as the views are drawn for it.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    TextFont::apply();

    AppDelegate delegate(StartOptions::read(QCoreApplication::arguments()));
    QObject::connect(
        &instance, &SingleInstance::showRequested, &delegate, [&delegate] { delegate.openByPerson(std::nullopt); },
        Qt::QueuedConnection);
    SignalQuit quitOnSignal([] { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.terminate(); });

    delegate.launch();
#ifdef ORLIX_SIMULATED_USB
    SimulatedControl::install(instance, Model::shared(), delegate);
#endif
    const int code = QApplication::exec();
    delegate.terminate();
    return code;
}
