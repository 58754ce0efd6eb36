/*
 * Feeds live flight values to the ball painter and asks for a new picture only when the change
 * would show. The value setters share one path: store the value, notify bindings, then compare a
 * fresh snapshot from inputs() with the one last painted. paint() replaces that snapshot and the
 * symbol's offset, so the next comparison is against what is on screen.
 */
#include "attitude_ball_item.h"

#include <QElapsedTimer>
#include <QPainter>

namespace {
std::optional<LatLng> latLng(const QGeoCoordinate &c) {
    // An invalid coordinate becomes no position at all, and then the painter draws no symbol.
    if (!c.isValid())
        return std::nullopt;
    return LatLng{c.latitude(), c.longitude()};
}
} // namespace

AttitudeBallItem::AttitudeBallItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The square's corners lie outside the round ball and must let what is behind show through.
    setOpaquePainting(false);
}

template <typename T>
void AttitudeBallItem::set(T &field, const T &value) {
    if (field == value)
        return;
    field = value;
    inputChanged();
}

void AttitudeBallItem::setRoll(double v) { set(m_roll, v); }
void AttitudeBallItem::setPitch(double v) { set(m_pitch, v); }
void AttitudeBallItem::setYaw(double v) { set(m_yaw, v); }
void AttitudeBallItem::setDeviceHeading(double v) { set(m_deviceHeading, v); }
void AttitudeBallItem::setRollInverted(bool v) { set(m_rollInverted, v); }
void AttitudeBallItem::setPitchInverted(bool v) { set(m_pitchInverted, v); }
void AttitudeBallItem::setPositionValid(bool v) { set(m_positionValid, v); }
void AttitudeBallItem::setAircraftPosition(const QGeoCoordinate &v) { set(m_aircraft, v); }
void AttitudeBallItem::setHomePosition(const QGeoCoordinate &v) { set(m_home, v); }

void AttitudeBallItem::setDeviceRotation(int v) {
    if (m_rotation == v)
        return;
    m_rotation = v;
    emit inputsChanged();
    update(); // the rose turns: not a value the repaint rule looks at, but the picture changes
}

attitude::Inputs AttitudeBallItem::inputs() const {
    attitude::Inputs in;
    in.roll = m_rollInverted ? -m_roll : m_roll;
    in.pitch = m_pitchInverted ? -m_pitch : m_pitch;
    in.yaw = m_yaw;
    in.deviceHeading = m_deviceHeading;
    if (m_positionValid) {
        in.aircraft = latLng(m_aircraft);
        in.home = latLng(m_home);
    }
    return in;
}

void AttitudeBallItem::inputChanged() {
    emit inputsChanged();
    // Comparing with the painted values lets small steps add up: with roll painted at 0, a change
    // to 0.3 is skipped, but a further one to 0.6 repaints.
    if (!m_hasPicture || attitude::needsRepaint(m_paintedInputs, m_paintedPlane, inputs()))
        update();
}

void AttitudeBallItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move, such as a drag, keeps the picture.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void AttitudeBallItem::paint(QPainter *painter) {
    const double side = std::min(width(), height());
    if (side <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    m_paintedInputs = inputs();
    m_paintedPlane = m_painter.paint(*painter, side, m_paintedInputs, m_rotation);
    m_hasPicture = true;
    m_paintNanoseconds += clock.nsecsElapsed();
    ++m_paintCount;
    // Queued, so painted is emitted from the item's own thread even when painting runs on another.
    QMetaObject::invokeMethod(this, &AttitudeBallItem::painted, Qt::QueuedConnection);
}
