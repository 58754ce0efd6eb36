#pragma once

#include "map/map_qml.h"
#include "map/map_view.h"
#include "support/tile_server.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <memory>

// A MapView in an offscreen window, built from QML text, next to a loopback tile server.
class MapFixture {
public:
    explicit MapFixture(const QByteArray &qml, QSize size = {512, 256}) {
        sv::map::registerQmlTypes();
        window.resize(size);
        QQmlComponent comp(&engine);
        comp.setData(qml, QUrl(QStringLiteral("qrc:/test/Map.qml")));
        root.reset(qobject_cast<QQuickItem *>(comp.create()));
        if (!root) {
            ADD_FAILURE() << comp.errorString().toStdString();
            return;
        }
        root->setParentItem(window.contentItem());
        view = root->objectName() == QLatin1String("map") ? qobject_cast<sv::map::MapView *>(root.get())
                                                          : root->findChild<sv::map::MapView *>(QStringLiteral("map"));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            ADD_FAILURE() << "window not exposed";
    }

    // Waits until every visible tile is in (or failed) and the loader is idle.
    bool settle(int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return view->loader().isIdle(); }, timeoutMs);
    }
    QImage grab() { return window.grabWindow(); }
    // Waits for the next rendered frame (the view asks for tiles while it prepares one).
    bool nextFrame(int timeoutMs = 2000) {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        return swapped.wait(timeoutMs);
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    sv::map::MapView *view = nullptr;
};

inline bool sameColor(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
