#pragma once

#include "models/telemetry_data.h"

#include "map/map_items.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Feeds the record's flown track into a map line point by point: a new track point is one append
// to the line, never a copy of the whole track. Only a cleared or rewritten track is copied again.
// QML type "TrackLineFeed" (Skyvane.Core).
class TrackLineFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TelemetryData *telemetry READ telemetry WRITE setTelemetry NOTIFY telemetryChanged)
    Q_PROPERTY(sv::map::MapPolyline *polyline READ polyline WRITE setPolyline NOTIFY polylineChanged)

public:
    using QObject::QObject;

    TelemetryData *telemetry() const { return m_telemetry; }
    void setTelemetry(TelemetryData *telemetry);
    sv::map::MapPolyline *polyline() const { return m_polyline; }
    void setPolyline(sv::map::MapPolyline *polyline);

signals:
    void telemetryChanged();
    void polylineChanged();

private:
    void resync();
    void appendRows(int first, int last);

    QPointer<TelemetryData> m_telemetry;
    QPointer<sv::map::MapPolyline> m_polyline;
    QMetaObject::Connection m_inserted, m_other[3];
    int m_fed = 0; // track points the line holds
};
