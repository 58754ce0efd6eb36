// skyvane-app-look: the application exactly as the launcher starts it, but in a private set of
// user folders, past the privacy page, optionally linked over TCP to a simulated vehicle, and then
// at the route given, so a page can be looked at (and clicked through) under Xvfb:
//   skyvane-app-look [--route /fc_calibration] [--tcp PORT] [--status-bar top|left|right] [--quit-after MS]
//                    [--rtsp URL] [--openipc-window] [--ball-stats] [--tiles URL] [--language zh_CN]
// With --tcp the route is opened once the vehicle's parameter list has arrived. --ball-stats prints,
// once a second after that, the attitude ball's pictures and painting time in that second and the
// CPU time of the user-interface thread and of the whole process.
#include "pages/main/main_controller.h"
#include "platform_plugins.h"
#include "routes/app_pages.h"
#include "services/update/version_service.h"
#include "support/update_server.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "pages/main/rtsp/video_window_service.h"
#include "states/app_state.h"
#include "skyvane_main.h"
#include "support/map_tiles.h"
#include "support/test_env.h"
#include "utils/storage_util.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <cstdio>

#include <sys/resource.h>

namespace {
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString home = testenv::isolateUserDirs();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skyvane"));
    QCommandLineParser cli;
    cli.addHelpOption();
    const QCommandLineOption routeOpt(QStringLiteral("route"), QStringLiteral("Route to open."),
                                      QStringLiteral("name"));
    const QCommandLineOption tcpOpt(QStringLiteral("tcp"), QStringLiteral("Link to 127.0.0.1:PORT first."),
                                    QStringLiteral("port"));
    const QCommandLineOption quitOpt(QStringLiteral("quit-after"), QStringLiteral("Quit after MS."),
                                     QStringLiteral("ms"));
    const QCommandLineOption barOpt(QStringLiteral("status-bar"),
                                    QStringLiteral("Place of the flight screen's status bar: top, left or right."),
                                    QStringLiteral("place"));
    const QCommandLineOption rtspOpt(QStringLiteral("rtsp"), QStringLiteral("Open the RTSP window on URL."),
                                     QStringLiteral("url"));
    const QCommandLineOption ballOpt(QStringLiteral("ball-stats"),
                                     QStringLiteral("Print the attitude ball's repaints and CPU time every second."));
    const QCommandLineOption openIpcOpt(QStringLiteral("openipc-window"),
                                        QStringLiteral("Show the flight screen's OpenIPC window (no control of the "
                                                       "screen shows it)."));
    const QCommandLineOption tilesOpt(QStringLiteral("tiles"),
                                      QStringLiteral("Tile URL template on loopback, e.g. the one skyvane-tile-server "
                                                     "prints (default: no tiles)."),
                                      QStringLiteral("url"));
    const QCommandLineOption languageOpt(QStringLiteral("language"),
                                         QStringLiteral("Stored language the flight screen restores (en_US, zh_CN)."),
                                         QStringLiteral("locale"));
    const QCommandLineOption manifestOpt(QStringLiteral("manifest"),
                                         QStringLiteral("Update manifest the loopback HTTPS server serves."),
                                         QStringLiteral("file"));
    cli.addOptions(
        {routeOpt, tcpOpt, quitOpt, barOpt, rtspOpt, ballOpt, openIpcOpt, tilesOpt, languageOpt, manifestOpt});
    cli.process(app);
    // No request leaves the machine: without --tiles the map has none.
    const QString tiles = cli.value(tilesOpt);
    const QUrl tilesUrl(tiles);
    if (!tiles.isEmpty() && tilesUrl.host() != QLatin1String("127.0.0.1") &&
        tilesUrl.host() != QLatin1String("localhost")) {
        std::fprintf(stderr, "--tiles must point at 127.0.0.1\n");
        return 2;
    }
    testenv::mapTilesFrom(tiles);
    if (cli.isSet(languageOpt))
        StorageUtil::setString(QStringLiteral("language"), cli.value(languageOpt));
    std::printf("skyvane-app-look: user folders in %s\n", qPrintable(home));

    // The update check asks the loopback manifest server (a file given with --manifest), or a
    // closed loopback port: never the internet. The flight screen keeps this first registration.
    testsupport::UpdateServer manifestServer;
    {
        VersionService::Environment env;
        const QString manifestFile = cli.value(manifestOpt);
        if (!manifestFile.isEmpty()) {
            QFile f(manifestFile);
            if (f.open(QIODevice::ReadOnly))
                manifestServer.serve(f.readAll(), "text/plain");
            testsupport::UpdateServer::trustTestCertificate();
            env.manifestUrl = manifestServer.url();
        } else {
            env.manifestUrl = QUrl(QStringLiteral("https://127.0.0.1:9/update.json"));
        }
        sv::ServiceRegistry::instance().putPermanent(std::make_unique<VersionService>(env));
    }

    QQmlApplicationEngine engine;
    registerGeneratedPlugins();
    skyvane::appMain(engine);

    const QString route = cli.value(routeOpt);
    const int port = cli.isSet(tcpOpt) ? cli.value(tcpOpt).toInt() : 0;
    // Once a second: the ball's pictures and painting time, and the CPU time of this (the
    // user-interface) thread and of the process, each over the last second.
    const auto startBallStats = [&app, &engine] {
        struct Last {
            int count = -1;
            qint64 micros = 0;
            double thread = 0, process = 0;
        };
        auto last = std::make_shared<Last>();
        auto *timer = new QTimer(&app);
        timer->setInterval(1000);
        QObject::connect(timer, &QTimer::timeout, &app, [&engine, last] {
            QObject *ball = nullptr;
            for (QObject *root : engine.rootObjects())
                if ((ball = root->findChild<QObject *>(QStringLiteral("attitudeBall"))))
                    break;
            if (!ball) {
                std::printf("skyvane-app-look: ball-stats: no attitude ball on screen\n");
                return;
            }
            const int count = ball->property("paintCount").toInt();
            const qint64 micros = ball->property("paintMicroseconds").toLongLong();
            const double thread = cpuSeconds(RUSAGE_THREAD), process = cpuSeconds(RUSAGE_SELF);
            if (last->count >= 0)
                std::printf("skyvane-app-look: ball-stats: %d pictures/s, painting %lld us/s, ui thread cpu %.1f ms/s, "
                            "process cpu %.1f ms/s\n",
                            count - last->count, micros - last->micros, (thread - last->thread) * 1000,
                            (process - last->process) * 1000);
            *last = {count, micros, thread, process};
        });
        timer->start();
    };
    auto *poll = new QTimer(&app);
    poll->setInterval(100);
    enum class Stage { shell, linking, done } stage = Stage::shell;
    QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
        sv::Router *router = sv::ServiceRegistry::instance().find<sv::Router>();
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
            // Several routes, comma-separated, open one above the other (the about page over the hub).
            for (const QString &each : route.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!router->toNamed(each))
                    std::printf("skyvane-app-look: no route %s\n", qPrintable(each));
            if (cli.isSet(barOpt)) {
                const QString place = cli.value(barOpt);
                AppState::instance().updateStatusBarOrientation(place != QLatin1String("top"));
                AppState::instance().updateStatusBarPosition(place != QLatin1String("right"));
            }
            std::printf("skyvane-app-look: at %s\n", qPrintable(router->currentRoute()));
            // What the main menu does with the RTSP sheet's answer.
            if (cli.isSet(rtspOpt))
                VideoWindowService::instance().openRtsp(cli.value(rtspOpt));
            if (cli.isSet(openIpcOpt)) {
                if (auto *home = registry.find<MainController>(); home && !home->showOpenIpcWindow())
                    home->toggleOpenIpcWindow();
            }
            stage = Stage::done;
            poll->stop();
            if (cli.isSet(ballOpt))
                startBallStats();
        }
    });
    poll->start();
    if (cli.isSet(quitOpt))
        QTimer::singleShot(cli.value(quitOpt).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
