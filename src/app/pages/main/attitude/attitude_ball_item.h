#pragma once

#include "pages/main/attitude/attitude_ball.h"

#include <QGeoCoordinate>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>

// The attitude ball over the map: a painted square fed with the live values. It asks for a new
// picture only when the values moved enough to show (see attitude::needsRepaint).
class AttitudeBallItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double roll READ roll WRITE setRoll NOTIFY inputsChanged)
    Q_PROPERTY(double pitch READ pitch WRITE setPitch NOTIFY inputsChanged)
    Q_PROPERTY(double yaw READ yaw WRITE setYaw NOTIFY inputsChanged)
    Q_PROPERTY(double deviceHeading READ deviceHeading WRITE setDeviceHeading NOTIFY inputsChanged)
    Q_PROPERTY(bool rollInverted READ rollInverted WRITE setRollInverted NOTIFY inputsChanged)
    Q_PROPERTY(bool pitchInverted READ pitchInverted WRITE setPitchInverted NOTIFY inputsChanged)
    // Both positions count only while positionValid is true.
    Q_PROPERTY(bool positionValid READ positionValid WRITE setPositionValid NOTIFY inputsChanged)
    Q_PROPERTY(QGeoCoordinate aircraftPosition READ aircraftPosition WRITE setAircraftPosition NOTIFY inputsChanged)
    Q_PROPERTY(QGeoCoordinate homePosition READ homePosition WRITE setHomePosition NOTIFY inputsChanged)
    Q_PROPERTY(int deviceRotation READ deviceRotation WRITE setDeviceRotation NOTIFY inputsChanged)
    // Pictures painted so far, and the time spent painting them (microseconds).
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
    Q_PROPERTY(qint64 paintMicroseconds READ paintMicroseconds NOTIFY painted)

public:
    explicit AttitudeBallItem(QQuickItem *parent = nullptr);

    double roll() const { return m_roll; }
    double pitch() const { return m_pitch; }
    double yaw() const { return m_yaw; }
    double deviceHeading() const { return m_deviceHeading; }
    bool rollInverted() const { return m_rollInverted; }
    bool pitchInverted() const { return m_pitchInverted; }
    bool positionValid() const { return m_positionValid; }
    QGeoCoordinate aircraftPosition() const { return m_aircraft; }
    QGeoCoordinate homePosition() const { return m_home; }
    int deviceRotation() const { return m_rotation; }
    int paintCount() const { return m_paintCount.load(); }
    qint64 paintMicroseconds() const { return m_paintNanoseconds.load() / 1000; }

    void setRoll(double v);
    void setPitch(double v);
    void setYaw(double v);
    void setDeviceHeading(double v);
    void setRollInverted(bool v);
    void setPitchInverted(bool v);
    void setPositionValid(bool v);
    void setAircraftPosition(const QGeoCoordinate &v);
    void setHomePosition(const QGeoCoordinate &v);
    void setDeviceRotation(int v);

    // What the next picture would show.
    attitude::Inputs inputs() const;

    // The ball's side for the size setting, and its corner after a drag, for the view.
    Q_INVOKABLE static double sizeFor(const QString &setting) { return attitude::ballSize(setting); }
    Q_INVOKABLE static QPointF dragTo(QPointF position, QPointF delta, QSizeF area, double size) {
        return attitude::clampDrag(position, delta, area, size);
    }
    Q_INVOKABLE static int rotationFor(double windowWidth, double windowHeight) {
        return attitude::deviceRotation(windowWidth, windowHeight);
    }

    void paint(QPainter *painter) override;

signals:
    void inputsChanged();
    void painted();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    template <typename T>
    void set(T &field, const T &value);
    void inputChanged();

    double m_roll = 0, m_pitch = 0, m_yaw = 0, m_deviceHeading = 0;
    bool m_rollInverted = false, m_pitchInverted = false, m_positionValid = false;
    QGeoCoordinate m_aircraft, m_home;
    int m_rotation = 0;

    attitude::Painter m_painter;
    attitude::Inputs m_paintedInputs;
    QPointF m_paintedPlane;
    bool m_hasPicture = false;
    // Painting may run on the render thread (with this thread waiting).
    std::atomic<int> m_paintCount{0};
    std::atomic<qint64> m_paintNanoseconds{0};
};
