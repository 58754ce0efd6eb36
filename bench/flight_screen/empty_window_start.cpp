// The floor under the flight screen's start-up figure: the time from process start to the first
// frame of a window holding one label, with the same Qt Quick stack, style and window size as the
// application. Whatever the flight screen needs beyond this is the application's own cost.
//   empty_window_start    prints "start to first painted empty window: N ms" and quits
#include "process_clock.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    std::atomic<bool> seen{false};
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *root) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window)
            return;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (seen.exchange(true))
                    return;
                const double ms = flight_bench::msSinceProcessStart();
                QMetaObject::invokeMethod(
                    &app,
                    [ms] {
                        std::printf("start to first painted empty window: %.0f ms\n", ms);
                        std::fflush(stdout);
                        QCoreApplication::quit();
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
    Label { anchors.centerIn: parent; text: "Skyvane 天翼" }
}
)");
    return app.exec();
}
