// skyvane-rtsp-server: the loopback RTSP test server, by hand.
//   skyvane-rtsp-server [--port 8554] [--size 1280x720] [--fps 30] [--stamp]
// --stamp draws each frame's capture time into it (frame_stamp.h).
#include "rtsp_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// The options fill an Options value, and the server is built from it and started before the event
// loop. The server is a local of main, so its destructor stops it when main returns.
int main(int argc, char **argv) {
    // Unbuffered, so a program reading this output through a pipe sees the URL line at once.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port (0: any free)."),
                                     QStringLiteral("port"), QStringLiteral("8554"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("WxH."), QStringLiteral("size"),
                                     QStringLiteral("1280x720"));
    const QCommandLineOption fpsOpt(QStringLiteral("fps"), QStringLiteral("Frames per second."), QStringLiteral("fps"),
                                    QStringLiteral("30"));
    const QCommandLineOption stampOpt(QStringLiteral("stamp"),
                                      QStringLiteral("Draw the capture time into each frame."));
    cli.addOptions({portOpt, sizeOpt, fpsOpt, stampOpt});
    cli.process(app);
    testsupport::RtspServer::Options o;
    o.port = cli.value(portOpt).toInt();
    const QStringList wh = cli.value(sizeOpt).split(QLatin1Char('x'));
    // "640x480" splits into 640 and 480; text without exactly one 'x' keeps the 1280x720 of
    // Options.
    if (wh.size() == 2) {
        o.width = wh[0].toInt();
        o.height = wh[1].toInt();
    }
    o.fps = cli.value(fpsOpt).toInt();
    o.stampFrames = cli.isSet(stampOpt);
    testsupport::RtspServer server(o);
    if (!server.start()) {
        std::fprintf(stderr, "skyvane-rtsp-server: %s\n", qPrintable(server.error()));
        return 1;
    }
    std::printf("skyvane-rtsp-server %s\n", qPrintable(server.url()));
    // The server runs on its own thread; this loop keeps the process alive meanwhile.
    return app.exec();
}
