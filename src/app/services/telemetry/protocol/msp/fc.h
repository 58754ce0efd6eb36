/*
 * Keeps the latest model of each MSP message and tells listeners when one changes.
 * MspDataProcessor decodes a response, hands the model to the matching update method and, where
 * the record needs values, reads them back through the getter. Getters return references into the
 * store, not copies, so a caller that needs a snapshot must copy the model.
 */
#pragma once

#include "msp_models.h"

#include "reactive/observable.h"

#include <QObject>

// The process-wide store of the latest decoded model of each MSP message, shared by every
// MspAdapter (trial or installed). It outlives all adapters. Each value follows the observable
// rule; the setter emits the field's signal when the value changed.
class FC : public QObject {
    Q_OBJECT

public:
    static FC &instance();

    const MspMiscModel &MISC() const { return m_misc.get(); }
    // `armed` is false both before the first status response and for a disarmed vehicle; the model
    // has no flag that tells the two apart.
    const MspStatusModel &STATUS() const { return m_status.get(); }
    const MspRawImuModel &RAW_IMU() const { return m_rawImu.get(); }
    // channelCount is 0 until the first response and 128 after it, which separates "nothing
    // received" from channels that all read zero.
    const MspRcModel &RC() const { return m_rc.get(); }
    const MspRawGpsModel &RAW_GPS() const { return m_rawGps.get(); }
    const MspCompGpsModel &COMP_GPS() const { return m_compGps.get(); }
    const MspAttitudeModel &ATTITUDE() const { return m_attitude.get(); }
    const MspAltitudeModel &ALTITUDE() const { return m_altitude.get(); }
    const MspAnalogModel &ANALOG() const { return m_analog.get(); }
    // Look at `decoded` first: until it is true, the false flags mean "not reported yet" and not
    // "unhealthy".
    const MspSensorStatusModel &SENSOR_STATUS() const { return m_sensorStatus.get(); }
    const MspBatteryConfigModel &BATTERY_CONFIG() const { return m_batteryConfig.get(); }
    const MspCurrentMeterConfigModel &CURRENT_METER_CONFIG() const { return m_currentMeterConfig.get(); }
    const MspRxConfigModel &RX_CONFIG() const { return m_rxConfig.get(); }
    const MspFailsafeConfigModel &FAILSAFE_CONFIG() const { return m_failsafeConfig.get(); }

    // The model is assigned before the signal goes out, so a directly connected slot that calls
    // the getter reads the new value. The other update methods keep the same order.
    void updateMISC(const MspMiscModel &v) {
        if (m_misc.assign(v))
            emit MISCChanged();
    }
    // The model holds a single bool, so polling ten times a second does not mean ten signals: what
    // counts as a change is arming or disarming.
    void updateSTATUS(const MspStatusModel &v) {
        if (m_status.assign(v))
            emit STATUSChanged();
    }
    void updateRAW_IMU(const MspRawImuModel &v) {
        if (m_rawImu.assign(v))
            emit RAW_IMUChanged();
    }
    // The first response differs from the default model even when all channels are zero, because
    // channelCount goes from 0 to 128.
    void updateRC(const MspRcModel &v) {
        if (m_rc.assign(v))
            emit RCChanged();
    }
    void updateRAW_GPS(const MspRawGpsModel &v) {
        if (m_rawGps.assign(v))
            emit RAW_GPSChanged();
    }
    void updateCOMP_GPS(const MspCompGpsModel &v) {
        if (m_compGps.assign(v))
            emit COMP_GPSChanged();
    }
    void updateATTITUDE(const MspAttitudeModel &v) {
        if (m_attitude.assign(v))
            emit ATTITUDEChanged();
    }
    void updateALTITUDE(const MspAltitudeModel &v) {
        if (m_altitude.assign(v))
            emit ALTITUDEChanged();
    }
    void updateANALOG(const MspAnalogModel &v) {
        if (m_analog.assign(v))
            emit ANALOGChanged();
    }
    // parseData sets `decoded`, so the first response counts as a change even if all eight flags
    // are false.
    void updateSENSOR_STATUS(const MspSensorStatusModel &v) {
        if (m_sensorStatus.assign(v))
            emit SENSOR_STATUSChanged();
    }
    void updateBATTERY_CONFIG(const MspBatteryConfigModel &v) {
        if (m_batteryConfig.assign(v))
            emit BATTERY_CONFIGChanged();
    }
    void updateCURRENT_METER_CONFIG(const MspCurrentMeterConfigModel &v) {
        if (m_currentMeterConfig.assign(v))
            emit CURRENT_METER_CONFIGChanged();
    }
    void updateRX_CONFIG(const MspRxConfigModel &v) {
        if (m_rxConfig.assign(v))
            emit RX_CONFIGChanged();
    }
    void updateFAILSAFE_CONFIG(const MspFailsafeConfigModel &v) {
        if (m_failsafeConfig.assign(v))
            emit FAILSAFE_CONFIGChanged();
    }

signals:
    // The signals carry no value; a receiver fetches the model from the getter of the same name.
    void MISCChanged();
    void STATUSChanged();
    void RAW_IMUChanged();
    void RCChanged();
    void RAW_GPSChanged();
    void COMP_GPSChanged();
    void ATTITUDEChanged();
    void ALTITUDEChanged();
    void ANALOGChanged();
    void SENSOR_STATUSChanged();
    void BATTERY_CONFIGChanged();
    void CURRENT_METER_CONFIGChanged();
    void RX_CONFIGChanged();
    void FAILSAFE_CONFIGChanged();

private:
    // Private, so instance() is the way to get the store and adapters cannot end up with separate
    // ones.
    FC() = default;

    sv::Observable<MspMiscModel> m_misc;
    sv::Observable<MspStatusModel> m_status;
    sv::Observable<MspRawImuModel> m_rawImu;
    sv::Observable<MspRcModel> m_rc;
    sv::Observable<MspRawGpsModel> m_rawGps;
    sv::Observable<MspCompGpsModel> m_compGps;
    sv::Observable<MspAttitudeModel> m_attitude;
    sv::Observable<MspAltitudeModel> m_altitude;
    sv::Observable<MspAnalogModel> m_analog;
    sv::Observable<MspSensorStatusModel> m_sensorStatus;
    sv::Observable<MspBatteryConfigModel> m_batteryConfig;
    sv::Observable<MspCurrentMeterConfigModel> m_currentMeterConfig;
    sv::Observable<MspRxConfigModel> m_rxConfig;
    sv::Observable<MspFailsafeConfigModel> m_failsafeConfig;
};
