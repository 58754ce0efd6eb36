// The floor under the flight screen's figures, on the same Qt Quick stack, style and window size
// as the application:
//   empty_window_start             the time from process start to the first frame of a window
//                                  holding one label: "start to first painted empty window: N ms"
//   empty_window_start --pan S     the frames of that window while the flight screen's pointer
//                                  script drags and wheels over it for S seconds (the label follows
//                                  the drags and scales with the wheel, so each step asks for a
//                                  frame, as the map does); prints the same figures as
//                                  flight_screen_perf --pan
//   empty_window_start --idle S    the window's label changes 5 times a second, as the flight
//                                  screen's values do when connected and idle: frames and process
//                                  CPU over S seconds, as flight_screen_perf --measure
// Whatever the flight screen needs beyond this is the application's own cost.
#include "frame_log.h"
#include "pointer_script.h"
#include "process_clock.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QCommandLineParser cli;
    const QCommandLineOption pan(QStringLiteral("pan"), QStringLiteral("Seconds of drags and wheel steps"),
                                 QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption idle(QStringLiteral("idle"),
                                  QStringLiteral("Seconds of a label changing 5 times a second"), QStringLiteral("S"),
                                  QStringLiteral("0"));
    cli.addOption(pan);
    cli.addOption(idle);
    cli.addHelpOption();
    cli.process(app);
    const int panSeconds = cli.value(pan).toInt();
    const int idleSeconds = cli.value(idle).toInt();

    QQmlApplicationEngine engine;
    std::atomic<bool> seen{false};
    std::unique_ptr<flight_bench::FrameLog> frames;
    std::unique_ptr<flight_bench::PointerScript> pointer;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *root) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window)
            return;
        if (panSeconds > 0 || idleSeconds > 0)
            frames = std::make_unique<flight_bench::FrameLog>(window);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&, window] {
                if (seen.exchange(true))
                    return;
                const double ms = flight_bench::msSinceProcessStart();
                QMetaObject::invokeMethod(
                    &app,
                    [&, ms, window] {
                        std::printf("start to first painted empty window: %.0f ms\n", ms);
                        std::fflush(stdout);
                        if (idleSeconds > 0) {
                            QTimer::singleShot(1000, &app, [&, window] {
                                auto *ticker = new QTimer(window);
                                QObject::connect(ticker, &QTimer::timeout, window, [window] {
                                    window->setProperty("tick", window->property("tick").toInt() + 1);
                                });
                                ticker->start(200);
                                frames->start();
                                QTimer::singleShot(idleSeconds * 1000, &app, [&] {
                                    frames->stop("empty window, idle");
                                    QCoreApplication::quit();
                                });
                            });
                            return;
                        }
                        if (panSeconds <= 0)
                            return QCoreApplication::quit();
                        // As the flight screen: a moment to settle, then the script.
                        QTimer::singleShot(1000, &app, [&, window] {
                            pointer = std::make_unique<flight_bench::PointerScript>(
                                window, QPointF(window->width() / 2.0, window->height() / 2.0));
                            frames->start();
                            pointer->start();
                            QTimer::singleShot(panSeconds * 1000, &app, [&] {
                                pointer->stop();
                                frames->stop("empty window");
                                std::printf("empty window: %d drags, %d wheel steps\n", pointer->drags(),
                                            pointer->wheelSteps());
                                QCoreApplication::quit();
                            });
                        });
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    });
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    property int tick: 0
    Label {
        id: label
        anchors.centerIn: parent
        text: "Skyvane 天翼 " + tick
    }
    MouseArea {
        anchors.fill: parent
        property point last
        onPressed: mouse => last = Qt.point(mouse.x, mouse.y)
        onPositionChanged: mouse => {
            label.anchors.horizontalCenterOffset += mouse.x - last.x
            label.anchors.verticalCenterOffset += mouse.y - last.y
            last = Qt.point(mouse.x, mouse.y)
        }
        onWheel: wheel => label.scale *= wheel.angleDelta.y > 0 ? 1.25 : 0.8
    }
}
)");
    return app.exec();
}
