/*
 * Hands QML tests calibration controllers that run on a private telemetry service with a null
 * adapter. Tests put values in through the writer, and the controllers see them through the
 * service built on it.
 */
#include "calibration_fixture.h"

#include "support/fake_adapter.h"
#include "models/parameter.h"

#include <QQmlEngine>

CalibrationFixture::CalibrationFixture(QObject *parent) : QObject(parent) {
    m_telemetry =
        std::make_unique<TelemetryService>(m_writer, [](const QString &name, TelemetryWriter &d, const LinkSender &) {
            return std::make_unique<NullAdapter>(d, name);
        });
    m_telemetry->setAdapter(QStringLiteral("mavlink"));
}

// Closes the controllers while the service still exists. The members are then destroyed in reverse
// order of declaration, so controllers go before the service and the service before its writer.
CalibrationFixture::~CalibrationFixture() {
    if (m_accel)
        m_accel->onClose();
    if (m_level)
        m_level->onClose();
    if (m_airspeed)
        m_airspeed->onClose();
    if (m_rc)
        m_rc->onClose();
}

template <typename T>
T *CalibrationFixture::fresh(std::unique_ptr<T> &slot) {
    // The replaced controller is destroyed below, so a pointer handed out earlier for the same
    // kind is no longer valid.
    if (slot)
        slot->onClose();
    slot = std::make_unique<T>(m_telemetry.get());
    // QML may otherwise take ownership of a parentless object returned by an invokable and delete
    // it, while the unique_ptr deletes it too.
    QQmlEngine::setObjectOwnership(slot.get(), QQmlEngine::CppOwnership);
    slot->onStart();
    return slot.get();
}

AccelerometerCalibrationController *CalibrationFixture::accelerometer() { return fresh(m_accel); }
LevelCalibrationController *CalibrationFixture::level() { return fresh(m_level); }
AirspeedCalibrationController *CalibrationFixture::airspeed() { return fresh(m_airspeed); }
RCCalibrationController *CalibrationFixture::rc() { return fresh(m_rc); }

void CalibrationFixture::setRcChannels(const QVariantList &values) {
    std::vector<int> channels;
    for (const QVariant &v : values)
        channels.push_back(v.toInt());
    m_writer.setRcChannels(std::move(channels));
}

void CalibrationFixture::setParameter(const QString &name, double value) {
    m_writer.updateParameter(Parameter(name, value, {}, 0, 0, 9));
}
