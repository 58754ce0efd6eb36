// The desktop launcher: creates the application and the engine, registers the platform layers
// and hands control to the application library, which opens the main window.
#include "platform_plugins.h"
#include "skyvane_main.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skyvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Skyvane"));
    QGuiApplication::setApplicationVersion(QStringLiteral(SKYVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("skyvane"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/skyvane.svg")));
    // Closing the last window ends the application.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    QQmlApplicationEngine engine;
    registerGeneratedPlugins();
    skyvane::appMain(engine);
    return app.exec();
}
