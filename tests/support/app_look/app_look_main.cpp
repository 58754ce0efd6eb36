// skyvane-app-look: the application exactly as the launcher starts it, but in a private set of
// user folders, past the privacy page, optionally linked over TCP to a simulated vehicle, and then
// at the route given, so a page can be looked at (and clicked through) under Xvfb:
//   skyvane-app-look [--route /fc_calibration] [--tcp PORT] [--status-bar top|left|right] [--quit-after MS]
// With --tcp the route is opened once the vehicle's parameter list has arrived.
#include "platform_plugins.h"
#include "routes/app_pages.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "services/video/video_window_service.h"
#include "states/app_state.h"
#include "skyvane_main.h"
#include "support/test_env.h"
#include "utils/storage_util.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString home = testenv::isolateUserDirs();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skyvane"));
    QCommandLineParser cli;
    cli.addHelpOption();
    const QCommandLineOption routeOpt(QStringLiteral("route"), QStringLiteral("Route to open."), QStringLiteral("name"));
    const QCommandLineOption tcpOpt(QStringLiteral("tcp"), QStringLiteral("Link to 127.0.0.1:PORT first."),
                                    QStringLiteral("port"));
    const QCommandLineOption quitOpt(QStringLiteral("quit-after"), QStringLiteral("Quit after MS."), QStringLiteral("ms"));
    const QCommandLineOption barOpt(QStringLiteral("status-bar"),
                                    QStringLiteral("Place of the flight screen's status bar: top, left or right."),
                                    QStringLiteral("place"));
    const QCommandLineOption rtspOpt(QStringLiteral("rtsp"), QStringLiteral("Open the RTSP window on URL."),
                                     QStringLiteral("url"));
    cli.addOptions({routeOpt, tcpOpt, quitOpt, barOpt, rtspOpt});
    cli.process(app);
    std::printf("skyvane-app-look: user folders in %s\n", qPrintable(home));

    QQmlApplicationEngine engine;
    registerGeneratedPlugins();
    skyvane::appMain(engine);

    const QString route = cli.value(routeOpt);
    const int port = cli.isSet(tcpOpt) ? cli.value(tcpOpt).toInt() : 0;
    auto *poll = new QTimer(&app);
    poll->setInterval(100);
    enum class Stage { shell, linking, done } stage = Stage::shell;
    QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
        sv::Router *router = AppNavigation::router();
        if (!router || router->currentRoute().isEmpty())
            return;
        auto &registry = sv::ServiceRegistry::instance();
        if (stage == Stage::shell) {
            if (router->currentRoute() == QLatin1String("/privacy")) {
                StorageUtil::setBool(QStringLiteral("privacy_is_agreed"), true);
                router->offAllNamed(QStringLiteral("/home"));
                return;
            }
            if (port > 0) {
                auto *connection = registry.find<ConnectionService>();
                if (!connection)
                    return;
                connection->updateTcpHost(QStringLiteral("127.0.0.1"));
                connection->updateTcpPort(QString::number(port));
                connection->connectTcp();
                std::printf("skyvane-app-look: linking to 127.0.0.1:%d\n", port);
            }
            stage = Stage::linking;
        }
        if (stage == Stage::linking) {
            auto *telemetry = registry.find<TelemetryService>();
            if (port > 0 && !(telemetry && telemetry->telemetryData().parameterListComplete()))
                return;
            if (!route.isEmpty() && !router->toNamed(route))
                std::printf("skyvane-app-look: no route %s\n", qPrintable(route));
            if (cli.isSet(barOpt)) {
                const QString place = cli.value(barOpt);
                AppState::instance().updateStatusBarOrientation(place != QLatin1String("top"));
                AppState::instance().updateStatusBarPosition(place != QLatin1String("right"));
            }
            std::printf("skyvane-app-look: at %s\n", qPrintable(router->currentRoute()));
            // What the main menu does with the RTSP sheet's answer.
            if (cli.isSet(rtspOpt))
                VideoWindowService::instance().openRtsp(cli.value(rtspOpt));
            stage = Stage::done;
            poll->stop();
        }
    });
    poll->start();
    if (cli.isSet(quitOpt))
        QTimer::singleShot(cli.value(quitOpt).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
