/*
 * Builds plain value descriptions of markers and lines for the map to draw. The static builders do
 * the work on LatLng values, and the QML forms convert their coordinates and style names before
 * calling them, so both routes give equal results. Nothing is kept between calls.
 */
#include "marker_util.h"

#include "theme/app_theme.h"

namespace {
std::vector<sv::map::GeoPoint> toGeo(const QList<LatLng> &points) {
    std::vector<sv::map::GeoPoint> out;
    out.reserve(static_cast<size_t>(points.size()));
    for (const LatLng &p : points)
        out.push_back({p.latitude, p.longitude});
    return out;
}
// An invalid QGeoCoordinate reports NaN for both values, and they pass into the marker unchanged.
LatLng fromCoordinate(const QGeoCoordinate &c) { return {c.latitude(), c.longitude()}; }
} // namespace

// The match is exact and case-sensitive, so "Style1" also ends as style3.
AircraftIconStyle MarkerUtil::styleFromName(const QString &name) {
    if (name == QLatin1String("style1"))
        return AircraftIconStyle::style1;
    if (name == QLatin1String("style2"))
        return AircraftIconStyle::style2;
    return AircraftIconStyle::style3;
}

QString MarkerUtil::imageFor(AircraftIconStyle style) {
    switch (style) {
        case AircraftIconStyle::style1: return QStringLiteral("qrc:/assets/icon/plane.svg");
        case AircraftIconStyle::style2: return QStringLiteral("qrc:/assets/icon/plane2.svg");
        // Leaves the switch so that style3 and values outside the enum share the final return.
        case AircraftIconStyle::style3: break;
    }
    return QStringLiteral("qrc:/assets/icon/plane3.svg");
}

// Width and height are left at the 40 by 40 defaults of MapMarkerSpec.
MapMarkerSpec MarkerUtil::createAircraftMarker(const LatLng &position, double heading, AircraftIconStyle style) {
    MapMarkerSpec m;
    m.kind = MapMarkerSpec::Aircraft;
    m.position = position;
    m.heading = heading;
    m.imageSource = imageFor(style);
    return m;
}

MapMarkerSpec MarkerUtil::createCurrentPositionMarker(const LatLng &position, const QColor &color) {
    MapMarkerSpec m;
    m.kind = MapMarkerSpec::Home;
    m.position = position;
    m.color = color;
    return m;
}

// The number is shown as given, without an offset, so seq 0 is labelled "0". The current flag
// picks the colour here and is also stored for the drawing side.
MapMarkerSpec MarkerUtil::createWaypointMarker(const LatLng &position, int seq, bool current) {
    MapMarkerSpec m;
    m.kind = MapMarkerSpec::Waypoint;
    m.position = position;
    m.label = QString::number(seq);
    m.current = current;
    m.color = current ? AppTheme::lightTheme().currentWaypoint : AppTheme::lightTheme().waypoint;
    return m;
}

sv::map::MapPolylineSpec MarkerUtil::createTrackLine(const QList<LatLng> &points, const QColor &color, double width) {
    sv::map::MapPolylineSpec s;
    s.points = toGeo(points);
    // trackLineColor applies the same function, so a line drawn by QML matches this one.
    s.color = AppTheme::withAlpha80(color);
    s.width = width;
    return s;
}

sv::map::MapPolylineSpec MarkerUtil::createWaypointLine(const QList<LatLng> &points) {
    sv::map::MapPolylineSpec s;
    s.points = toGeo(points);
    s.color = AppTheme::lightTheme().waypoint;
    s.width = 3;
    // Dash length first, then the gap.
    s.dashPattern = {8.0, 4.0};
    return s;
}

MapMarkerSpec MarkerUtil::aircraftMarker(const QGeoCoordinate &position, double heading, const QString &style) const {
    return createAircraftMarker(fromCoordinate(position), heading, styleFromName(style));
}

MapMarkerSpec MarkerUtil::currentPositionMarker(const QGeoCoordinate &position, const QColor &color) const {
    return createCurrentPositionMarker(fromCoordinate(position), color);
}

MapMarkerSpec MarkerUtil::waypointMarker(const QGeoCoordinate &position, int seq, bool current) const {
    return createWaypointMarker(fromCoordinate(position), seq, current);
}

QColor MarkerUtil::trackLineColor(const QColor &color) const { return AppTheme::withAlpha80(color); }
