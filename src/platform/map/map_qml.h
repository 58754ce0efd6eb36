#pragma once

// QML registration of the map component. The types live in their own module:
//
//     import Skyvane.Map 1.0
//     MapView { controller: ...; MapTileLayer { ... } MapPolyline { ... } MapMarker { ... } }
//
// Types: MapView, MapController, MapTileLayer, MapPolyline, MapCircle, MapMarker (creatable);
// MapCameraEvent (the kinds: MapCameraEvent.ScrollWheel, .Drag, ...). Value types handed over
// from C++: MapTileSource, MapPolylineSpec, MapCameraEvent (event.kind, event.center, event.zoom).
namespace sv::map {
// Idempotent; call before the first QML engine loads a map.
void registerQmlTypes();
} // namespace sv::map
