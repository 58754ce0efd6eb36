#pragma once

#include "pages/fc_settings/fc_tab_controller.h"

#include <reactive/observable_property.h>

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

class AppState;

// The battery-monitoring tab: the vehicle's monitor kind, capacity, analog pins and scaling, the
// live voltage and current, and the calibration of both scalings against a multimeter.
//
// Parameters: nine names over six fields; three are older spellings tried after the current one
// (BATT_VOLT_MULT / VOLT_DIVIDER, BATT_AMP_PERVOLT / BATT_AMP_PERVLT / AMP_PER_VOLT), and a write
// goes to the name the vehicle has. The board table fills the two pins, the sensor table the two
// scalings; the sensor row is recognised from the scalings read back, except while a preset is
// written and for kPresetQuietMs after (the read-backs of the preset would otherwise move the row).
//
// Calibration: a measured voltage or current only records the reading. calibrate() applies each
// new reading once, to the scaling the vehicle last confirmed (new = confirmed x measured / live),
// then asks the vehicle to store its parameters (MAVLink only). A failed write shows the vehicle's
// value again.
//
// Charge: the vehicle's own remaining percentage when it reports one; otherwise estimated per cell
// (3.2 V empty, 4.2 V full) with the cell count the status bar uses.
class BatteryMonitoringController : public FcTabController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page")
    SV_READONLY_PROPERTY(int, battMonitorType, updateBattMonitorType, 0)
    SV_READONLY_PROPERTY(double, battCapacity, updateBattCapacity, 0.0)
    SV_READONLY_PROPERTY(double, voltMult, updateVoltMult, 1.0)
    SV_READONLY_PROPERTY(double, ampPerVolt, updateAmpPerVolt, 0.0)
    SV_READONLY_PROPERTY(int, voltPin, updateVoltPin, -1)
    SV_READONLY_PROPERTY(int, currPin, updateCurrPin, -1)
    SV_READONLY_PROPERTY(int, hwVersion, updateHwVersion, 0)
    SV_READONLY_PROPERTY(int, sensorType, updateSensorType, 0)
    SV_READONLY_PROPERTY(double, currentVoltage, updateCurrentVoltage, 0.0)
    SV_READONLY_PROPERTY(double, currentCurrent, updateCurrentCurrent, 0.0)
    SV_READONLY_PROPERTY(double, measuredVoltage, updateMeasuredVoltage, 0.0)
    SV_READONLY_PROPERTY(double, measuredCurrent, updateMeasuredCurrent, 0.0)
    SV_READONLY_PROPERTY(bool, isLoading, updateIsLoading, false)
    SV_READONLY_PROPERTY(bool, sensorTypeEnabled, updateSensorTypeEnabled, true)
    SV_READONLY_PROPERTY(bool, hwVersionEnabled, updateHwVersionEnabled, true)
    SV_READONLY_PROPERTY(bool, ampPerVoltEnabled, updateAmpPerVoltEnabled, true)
    SV_READONLY_PROPERTY(bool, voltMultEnabled, updateVoltMultEnabled, false)
    Q_PROPERTY(double batteryPercentage READ batteryPercentage NOTIFY chargeChanged)
    // The percentage is the vehicle's own (not estimated from the voltage).
    Q_PROPERTY(bool chargeReported READ chargeReported NOTIFY chargeChanged)
    Q_PROPERTY(int cells READ cells NOTIFY chargeChanged)
    // The three tables as lists of {key, label} for the dropdowns.
    Q_PROPERTY(QVariantList monitorTypeOptions READ monitorTypeOptions CONSTANT)
    Q_PROPERTY(QVariantList hwVersionOptions READ hwVersionOptions CONSTANT)
    Q_PROPERTY(QVariantList sensorTypeOptions READ sensorTypeOptions CONSTANT)

public:
    // How a live value is coloured on the tiles.
    enum Level { Normal, Good, Caution, Danger, Calm };
    Q_ENUM(Level)

    static constexpr int kPresetQuietMs = 500;
    static constexpr int kReloadDelayMs = 100;

    struct Board {
        const char *label;
        int voltPin;
        int currPin;
    };
    struct Sensor {
        const char *label;
        double ampPerVolt; // written
        double voltMult;
        double refAmpPerVolt; // recognised
        double refVoltMult;
    };
    struct MonitorType {
        int key;
        const char *label;
    };
    static const MonitorType kMonitorTypes[28];
    static const Board kBoards[11];
    static const Sensor kSensors[10];

    // `app`: whose battery cell count the charge estimate uses (the process's AppState when null).
    explicit BatteryMonitoringController(ParamFieldEnv env, QObject *parent = nullptr, AppState *app = nullptr);

    // The board row of a voltage pin (the current pin only tells pin 10 apart); 0 for others.
    static int boardRowOfPins(int voltPin, int currPin);
    // The first sensor row whose reference pair both values match within 0.01; 0 for none.
    static int sensorRowOf(double ampPerVolt, double voltMult);

    double batteryPercentage() const;
    bool chargeReported() const;
    int cells() const;

    Q_INVOKABLE Level voltageLevel(double volts) const;
    Q_INVOKABLE Level currentLevel(double amps) const;
    Q_INVOKABLE Level chargeLevel(double percent) const;

    QVariantList monitorTypeOptions() const;
    QVariantList hwVersionOptions() const;
    QVariantList sensorTypeOptions() const;

    Q_INVOKABLE void setBattMonitorType(int key);
    Q_INVOKABLE void setBattCapacity(double mah);
    Q_INVOKABLE void setHwVersion(int row);
    Q_INVOKABLE void setSensorType(int row);
    Q_INVOKABLE void setVoltMult(double value);
    Q_INVOKABLE void setAmpPerVolt(double value);
    Q_INVOKABLE void setMeasuredVoltage(double volts);
    Q_INVOKABLE void setMeasuredCurrent(double amps);
    Q_INVOKABLE void calibrateBattery();

    bool isSettingSensorType() const { return m_settingSensorType; }

signals:
    void chargeChanged();
    // A write of the field with this id did not happen: the screen shows the controller's value
    // again ("voltMult", "ampPerVolt", "capacity", "monitor", "board", "sensor").
    void shownAgain(const QString &id);

protected:
    QStringList requestNames() const override;
    void copy() override;

private:
    using Fail = std::function<void(const std::exception_ptr &)>;
    // Runs `ok` or `fail` when the write finishes.
    void then(QFuture<void> f, std::function<void()> ok, Fail fail);
    ParamField *field(const char *id) const;
    // Refuses (toast) while the link is down.
    bool linkReady();
    void updateHwVersionFromPin();
    void updateSensorTypeFromParams();
    void updateUIControlStates();
    // Writes a scaling to the name the vehicle has and, once confirmed, shows it. `ask`: ask
    // first when outside the documented range.
    QFuture<void> writeScaling(const char *id, double value, bool ask);
    // Shows the vehicle's scaling again after a failed write.
    void showVehicleScaling(const char *id);
    void calibrateCurrent();
    void storeCalibration();
    void calibrationFailed(const std::exception_ptr &error);

    AppState *m_app;
    bool m_settingSensorType = false;
    sv::TimerHandle m_presetQuiet;
    // A measured reading not yet applied by calibrateBattery().
    bool m_voltageReadingNew = false;
    bool m_currentReadingNew = false;
};
