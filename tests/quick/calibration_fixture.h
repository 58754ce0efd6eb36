#pragma once

#include "models/telemetry_data.h"
#include "pages/calibration/controllers/accelerometer_calibration_controller.h"
#include "pages/calibration/controllers/airspeed_calibration_controller.h"
#include "pages/calibration/controllers/level_calibration_controller.h"
#include "pages/calibration/controllers/rc_calibration_controller.h"
#include "services/telemetry/telemetry_service.h"

#include <QObject>
#include <QVariantList>

#include <memory>

// The calibration pages' surroundings for Qt Quick tests and the look-by-eye harness: a telemetry
// service of its own on a MAVLink adapter that sends nothing, its record (writable, standing in
// for the vehicle), and fresh controllers the tests hand to the views.
// QML: `import Skyvane.Test` and the singleton CalibrationFixture.
class CalibrationFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(TelemetryData *data READ data CONSTANT)

public:
    explicit CalibrationFixture(QObject *parent = nullptr);
    ~CalibrationFixture() override;

    TelemetryData *data() { return &m_telemetry->telemetryData(); }

    // A new controller, started; the previous one of its kind is closed and dropped.
    Q_INVOKABLE AccelerometerCalibrationController *accelerometer();
    Q_INVOKABLE LevelCalibrationController *level();
    Q_INVOKABLE AirspeedCalibrationController *airspeed();
    Q_INVOKABLE RCCalibrationController *rc();

    // The vehicle's radio channels (microseconds).
    Q_INVOKABLE void setRcChannels(const QVariantList &values);
    Q_INVOKABLE void setParameter(const QString &name, double value);
    Q_INVOKABLE void setSpeeds(double ground, double air) { m_writer.updateSpeed(ground, air); }
    // What the vehicle's messages would set.
    Q_INVOKABLE void setAccelCalPosition(int position) { m_writer.setAccelCalPosition(position); }
    Q_INVOKABLE void setStatusText(const QString &text) { m_writer.setStatusText(text); }

private:
    template <typename T>
    T *fresh(std::unique_ptr<T> &slot);

    TelemetryWriter m_writer;
    std::unique_ptr<TelemetryService> m_telemetry;
    std::unique_ptr<AccelerometerCalibrationController> m_accel;
    std::unique_ptr<LevelCalibrationController> m_level;
    std::unique_ptr<AirspeedCalibrationController> m_airspeed;
    std::unique_ptr<RCCalibrationController> m_rc;
};
