#pragma once

#include "location_util.h"

#include "map/map_polyline_spec.h"

#include <QColor>
#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The three aircraft images the user can choose; stored as their names.
enum class AircraftIconStyle { style1, style2, style3 };

// A marker as a value: what MapValueMarker.qml (widgets/map) draws on a MapView.
class MapMarkerSpec {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double heading MEMBER heading)
    Q_PROPERTY(QString imageSource MEMBER imageSource)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool current MEMBER current)
public:
    enum Kind { Aircraft, Home, Waypoint };
    Q_ENUM(Kind)

    Kind kind = Aircraft;
    LatLng position{};
    double width = 40;
    double height = 40;
    double heading = 0; // degrees clockwise; the whole marker turns about its centre
    QString imageSource;
    QColor color;
    QString label;
    bool current = false;
    QGeoCoordinate coordinate() const { return QGeoCoordinate(position.latitude, position.longitude); }
};
Q_DECLARE_METATYPE(MapMarkerSpec)

// Builders of what the flight screen and playback draw over the tiles.
// Also a QML singleton "MarkerUtil" (module Skyvane.Core).
class MarkerUtil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit MarkerUtil(QObject *parent = nullptr) : QObject(parent) {}

    static AircraftIconStyle styleFromName(const QString &name); // unknown -> style3
    static QString imageFor(AircraftIconStyle style);

    static MapMarkerSpec createAircraftMarker(const LatLng &position, double heading,
                                              AircraftIconStyle style = AircraftIconStyle::style1);
    static MapMarkerSpec createCurrentPositionMarker(const LatLng &position, const QColor &color);
    static MapMarkerSpec createWaypointMarker(const LatLng &position, int seq, bool current);
    // Solid line in `color` at 80 % alpha.
    static sv::map::MapPolylineSpec createTrackLine(const QList<LatLng> &points, const QColor &color, double width);
    // Orange (0xFFFF9800), width 3, dashes 8 with gaps 4 (stretched by the map to whole repeats).
    static sv::map::MapPolylineSpec createWaypointLine(const QList<LatLng> &points);

    // QML forms (positions as coordinates, the style by its stored name).
    Q_INVOKABLE MapMarkerSpec aircraftMarker(const QGeoCoordinate &position, double heading,
                                             const QString &style = QStringLiteral("style1")) const;
    Q_INVOKABLE MapMarkerSpec currentPositionMarker(const QGeoCoordinate &position, const QColor &color) const;
    Q_INVOKABLE MapMarkerSpec waypointMarker(const QGeoCoordinate &position, int seq, bool current) const;
    Q_INVOKABLE QColor trackLineColor(const QColor &color) const;
    // The image of an aircraft style by its stored name (the settings page shows all three).
    Q_INVOKABLE QString aircraftImage(const QString &style) const { return imageFor(styleFromName(style)); }
};
