// skyvane-tile-server: the test tile server as a program, so a person can look at the map with
// no internet. Listens on 127.0.0.1 only.
//   skyvane-tile-server [--port 8088] [--seconds N] [--delay MS]
// Point a layer at it, e.g. set "map_topo_url" to http://127.0.0.1:8088 and pick the topographic map.
#include "tile_server.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption(
        {QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"), QStringLiteral("8088")});
    cli.addOption({QStringLiteral("seconds"), QStringLiteral("Stop after this many seconds (0: run until killed)."),
                   QStringLiteral("seconds"), QStringLiteral("0")});
    cli.addOption({QStringLiteral("delay"), QStringLiteral("Hold each answer back (ms)."), QStringLiteral("ms"),
                   QStringLiteral("0")});
    cli.process(app);

    testsupport::TileServer server;
    server.setResponseDelayMs(cli.value(QStringLiteral("delay")).toInt());
    if (!server.start(static_cast<quint16>(cli.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", qPrintable(cli.value(QStringLiteral("port"))));
        return 1;
    }
    std::printf("tile server on %s/{z}/{x}/{y}.png\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    QObject::connect(&server, &testsupport::TileServer::requestReceived, [&server] {
        const auto &r = server.requests().last();
        std::printf("GET %d/%d/%d\n", r.z, r.x, r.y);
        std::fflush(stdout);
    });
    if (const int s = cli.value(QStringLiteral("seconds")).toInt(); s > 0)
        QTimer::singleShot(s * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
