/*
 * Makes the map's types known to Qt and to QML, at most once per process however often it is
 * called.
 */
#include "map_qml.h"

#include "map_controller.h"
#include "map_items.h"
#include "map_tile_loader.h"
#include "map_tile_source.h"
#include "map_view.h"

#include <QtQml/qqml.h>

namespace sv::map {

void registerQmlTypes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    constexpr const char *uri = "Skyvane.Map";
    // These are passed around by value rather than created in QML, so they get a metatype but no
    // creatable QML name.
    qRegisterMetaType<MapTileSource>();
    qRegisterMetaType<MapPolylineSpec>();
    qRegisterMetaType<MapCameraEvent>();
    qRegisterMetaType<TileKey>();
    qmlRegisterType<MapView>(uri, 1, 0, "MapView");
    qmlRegisterType<MapController>(uri, 1, 0, "MapController");
    qmlRegisterType<MapTileLayer>(uri, 1, 0, "MapTileLayer");
    qmlRegisterType<MapPolyline>(uri, 1, 0, "MapPolyline");
    qmlRegisterType<MapCircle>(uri, 1, 0, "MapCircle");
    qmlRegisterType<MapMarker>(uri, 1, 0, "MapMarker");
    // Only the enum values can be used from QML; trying to create the type gives the text below as
    // the error.
    qmlRegisterUncreatableMetaObject(MapCameraEventKind::staticMetaObject, uri, 1, 0, "MapCameraEvent",
                                     QStringLiteral("a kind holder"));
}

} // namespace sv::map
