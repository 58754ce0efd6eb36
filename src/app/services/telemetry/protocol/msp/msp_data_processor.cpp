/*
 * Turns each MSP response into a typed model, stores it in the shared FC store and copies the
 * useful values into the telemetry record. The function code selects the model; the stored model
 * is then read back and its units are converted where the record expects others. Some messages
 * stop at the store and write nothing to the record.
 */
#include "msp_data_processor.h"

#include "fc.h"
#include "msp_packet.h"

#include "models/telemetry_writer.h"

#include <QGeoCoordinate>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Starts from a fresh model each time, so a field that parseData leaves alone falls back to its
// default and does not keep the value of an earlier response.
template <typename Model>
Model decode(const MspPacket &packet) {
    Model model;
    model.parseData(packet.payload);
    return model;
}
// INAV's RSSI, 0..1023, in percent.
int rssiPercent(int raw) { return int(std::lround(std::clamp(raw, 0, 1023) * 100.0 / 1023.0)); }

} // namespace

void MspDataProcessor::processPacket(const MspPacket &packet) {
    // An empty response would decode as all zeros and overwrite real values, so it is dropped
    // along with requests.
    if (packet.type != MspPacketType::response || packet.payloadSize == 0)
        return;
    switch (packet.function) {
        case msp::status: {
            m_fc.updateSTATUS(decode<MspStatusModel>(packet));
            const bool armed = m_fc.STATUS().armed;
            static const QString kArmed = QStringLiteral("ARMED");
            static const QString kDisarmed = QStringLiteral("DISARMED");
            // The status model keeps just the armed bit, so the flight mode text is derived from
            // it.
            m_writer.setFlightMode(armed ? kArmed : kDisarmed);
            m_writer.setArmed(armed);
            break;
        }
        case msp::rawImu: m_fc.updateRAW_IMU(decode<MspRawImuModel>(packet)); break;
        case msp::rc: {
            m_fc.updateRC(decode<MspRcModel>(packet));
            const auto &channels = m_fc.RC().channels;
            // Passes all 128 entries whatever the payload length: a 32-byte response gives 16
            // received values followed by 112 zeros.
            m_writer.setRcChannels(std::vector<int>(channels.begin(), channels.end()));
            break;
        }
        case msp::rawGps: {
            m_fc.updateRAW_GPS(decode<MspRawGpsModel>(packet));
            const MspRawGpsModel &gps = m_fc.RAW_GPS();
            m_writer.updatePosition(QGeoCoordinate(gps.latitude, gps.longitude));
            m_writer.setAbsoluteAltitude(gps.altitude);
            // 10 m/s becomes 36 km/h.
            m_writer.updateGroundSpeed(gps.groundSpeed * 3.6); // the record holds km/h
            m_writer.setSatelliteCount(gps.numSat);
            break;
        }
        case msp::compGps: m_fc.updateCOMP_GPS(decode<MspCompGpsModel>(packet)); break;
        case msp::attitude: {
            m_fc.updateATTITUDE(decode<MspAttitudeModel>(packet));
            const MspAttitudeModel &a = m_fc.ATTITUDE();
            m_writer.updateAttitude(a.pitch, a.roll, a.yaw);
            break;
        }
        case msp::altitude: {
            m_fc.updateALTITUDE(decode<MspAltitudeModel>(packet));
            m_writer.setRelativeAltitude(m_fc.ALTITUDE().altitude);
            m_writer.setVerticalSpeed(m_fc.ALTITUDE().vario);
            break;
        }
        case msp::sensorStatus: {
            m_fc.updateSENSOR_STATUS(decode<MspSensorStatusModel>(packet));
            const MspSensorStatusModel &s = m_fc.SENSOR_STATUS();
            QVariantMap health;
            // The flag index and the name index must stay in step. The map sorts by key, so
            // readers look a sensor up by name and not by its position on the wire.
            for (size_t i = 0; i < s.sensors.size(); ++i)
                health.insert(QLatin1String(MspSensorStatusModel::kNames[i]), s.sensors[i]);
            m_writer.setSensorHealth(health);
            break;
        }
        case msp::analog: {
            m_fc.updateANALOG(decode<MspAnalogModel>(packet));
            const MspAnalogModel &a = m_fc.ANALOG();
            // Kept here as well as in the record because batteryVoltage() answers from this
            // member, which is empty until the first ANALOG response.
            m_batteryVoltage = a.voltage;
            m_writer.updateBattery(a.percentage, a.voltage, a.amperage);
            // A raw 512 gives 50 percent; values above 1023 are clamped to 100.
            m_writer.updateRssi(rssiPercent(a.rssi)); // the record holds percent
            m_writer.setUsedMah(a.mAhDrawn);
            break;
        }
        case msp::misc: m_fc.updateMISC(decode<MspMiscModel>(packet)); break;
        case msp::batteryConfig: m_fc.updateBATTERY_CONFIG(decode<MspBatteryConfigModel>(packet)); break;
        case msp::currentMeterConfig:
            m_fc.updateCURRENT_METER_CONFIG(decode<MspCurrentMeterConfigModel>(packet));
            break;
        case msp::rxConfig: m_fc.updateRX_CONFIG(decode<MspRxConfigModel>(packet)); break;
        case msp::failsafeConfig: m_fc.updateFAILSAFE_CONFIG(decode<MspFailsafeConfigModel>(packet)); break;
        default: break;
    }
}
