#include "crsf_adapter.h"

#include "crc8.h"

#include "models/flight_mode.h"
#include "models/telemetry_writer.h"
#include "reactive/scheduler.h"
#include "utils/log_util.h"

#include <QGeoCoordinate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

bool isSync(uint8_t b) { return b == 0xC8 || b == 0xEA || b == 0xEC || b == 0xEE; }

int16_t be16s(const uint8_t *p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
uint16_t be16u(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
int32_t be32s(const uint8_t *p) {
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

// Frame length (type + payload) of each fixed-size type; 0 for the others.
int fixedFrameLength(uint8_t type) {
    switch (type) {
        case CrsfAdapter::gps: return 16;
        case CrsfAdapter::vario: return 3;
        case CrsfAdapter::battery: return 9;
        case CrsfAdapter::baroAltitude: return 4;
        case CrsfAdapter::airspeed: return 3;
        case CrsfAdapter::linkStatistics: return 11;
        case CrsfAdapter::attitude: return 7;
        default: return 0;
    }
}

} // namespace

CrsfAdapter::CrsfAdapter(TelemetryWriter &writer, LinkSender link)
    : ProtocolAdapter(writer, std::move(link)), m_apCustomHandler(writer) {}

std::optional<double> CrsfAdapter::batteryVoltage() const {
    if (auto v = m_apCustomHandler.battery1Voltage())
        return v;
    return m_crsfBatteryVoltage;
}

void CrsfAdapter::handleRawData(const QByteArray &bytes) {
    handleRawData(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

void CrsfAdapter::handleRawData(const uint8_t *data, size_t size) {
    while (size > 0) {
        if (m_size == kBufferCapacity) {
            // Full: decode what is complete before anything is pushed out, so a long block
            // loses no frame. Whatever stays is garbage or a frame's start near the end; drop
            // the oldest bytes up to the next possible frame start.
            processBuffer();
            if (m_size == kBufferCapacity) {
                int drop = 1;
                while (drop < m_size && !isSync(bufferData()[drop]))
                    ++drop;
                consume(drop);
            }
        }
        if (m_start + m_size == kBufferCapacity) {
            std::memmove(m_buffer.data(), bufferData(), static_cast<size_t>(m_size));
            m_start = 0;
        }
        const size_t room = static_cast<size_t>(kBufferCapacity - m_start - m_size);
        const size_t n = std::min(room, size);
        std::memcpy(m_buffer.data() + m_start + m_size, data, n);
        m_size += static_cast<int>(n);
        data += n;
        size -= n;
    }
    processBuffer(); // every frame is decoded in the call that brings its last byte
}

int CrsfAdapter::findFrame() const {
    const uint8_t *b = bufferData();
    for (int i = 0; i < m_size; ++i) {
        if (!isSync(b[i]))
            continue;
        if (i + 1 >= m_size)
            return -1; // the length byte has not arrived yet
        const int length = b[i + 1];
        if (length < kMinLength || length > kMaxLength)
            continue;
        if (i + 1 + length >= m_size)
            return -1; // frame not complete yet
        if (Crc8::calculate(b + i + 2, static_cast<size_t>(length - 1)) == b[i + 1 + length])
            return i;
    }
    return -1;
}

void CrsfAdapter::consume(int count) {
    m_start += count;
    m_size -= count;
    if (m_size == 0)
        m_start = 0;
}

void CrsfAdapter::processBuffer() {
    for (int at = findFrame(); at >= 0; at = findFrame()) {
        const int length = bufferData()[at + 1];
        processFrame(bufferData() + at + 2, length - 1);
        consume(at + length + 2);
    }
}

void CrsfAdapter::processFrame(const uint8_t *frame, int size) {
    const uint8_t type = frame[0];
    const int64_t now = sv::Scheduler::current().nowMs();
    if (type == passthrough) {
        m_passthroughActive = true;
        m_lastPassthroughTime = now;
        m_apCustomHandler.processApCustomTelemetryFrame(frame, static_cast<size_t>(size));
        return;
    }
    if (m_passthroughActive && m_lastPassthroughTime && now - *m_lastPassthroughTime > kPassthroughTimeoutMs) {
        m_passthroughActive = false;
        m_lastPassthroughTime.reset();
        LogUtil::d(QStringLiteral("AP 自定义遥测超时，重新启用标准 CRSF 遥测类型"));
    }
    const int expected = fixedFrameLength(type);
    if (expected != 0 && size != expected)
        return;
    // The standard frames are decoded whenever they come, passthrough or not: they are more
    // precise than the passthrough packets, which then fill in only what the frames lack (for
    // attitude, which the packets bring far more often, the newest of both counts). Flight-mode
    // frames stay ignored while passthrough runs (the status packet has the mode and the arming
    // state).
    switch (type) {
        case gps: decodeGps(frame); break;
        case baroAltitude: decodeBaroAltitude(frame); break;
        case airspeed: decodeAirspeed(frame); break;
        case linkStatistics: decodeLinkStatistics(frame); break;
        case vario: decodeVario(frame); break;
        case battery: decodeBattery(frame); break;
        case attitude: decodeAttitude(frame); break;
        case flightMode:
            if (!m_passthroughActive && size > 3)
                decodeFlightMode(frame, size);
            break;
        default: break;
    }
    m_apCustomHandler.noteStandardFrame(type);
}

void CrsfAdapter::decodeGps(const uint8_t *f) {
    // Satellites first, so the track rule sees them with this position.
    m_writer.setSatelliteCount(f[15]);
    const double latitude = be32s(f + 1) / 1e7;
    const double longitude = be32s(f + 5) / 1e7;
    if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180 || latitude == 0 || longitude == 0)
        return; // no fix: the speed, course and altitude beside it mean nothing either
    m_writer.updatePosition(QGeoCoordinate(latitude, longitude));
    m_writer.updateGroundSpeed(be16u(f + 9) / 10.0); // 0.1 km/h
    const double course = be16u(f + 11) / 100.0;     // centidegrees
    m_writer.setHeading(course);
    m_writer.setCourseOverGround(course);
    m_writer.setAbsoluteAltitude(be16u(f + 13) - 1000.0); // metres + 1000
}

void CrsfAdapter::decodeVario(const uint8_t *f) { m_writer.setVerticalSpeed(be16s(f + 1) / 100.0); }

void CrsfAdapter::decodeBattery(const uint8_t *f) {
    const double voltage = be16s(f + 1) / 10.0;
    const double current = be16s(f + 3) / 10.0;
    const int consumed = (f[5] << 16) | (f[6] << 8) | f[7];
    m_crsfBatteryVoltage = voltage;
    m_writer.setUsedMah(consumed);
    m_writer.updateBattery(f[8], voltage, current);
    m_apCustomHandler.updateTimeLeft(); // with the capacity the passthrough packets gave, if any
}

void CrsfAdapter::decodeBaroAltitude(const uint8_t *f) {
    const uint16_t packed = be16u(f + 1);
    const int decimetres = (packed & 0x8000) ? (packed & 0x7FFF) * 10 : packed - 10000;
    m_writer.setRelativeAltitude(decimetres / 10.0);

    const int p = static_cast<int8_t>(f[3]);
    double cmPerSecond = 0;
    if (p != 0) {
        cmPerSecond = (std::exp(std::abs(p) * 0.026) - 1) * 100;
        if (p < 0)
            cmPerSecond = -cmPerSecond;
    }
    m_writer.setVerticalSpeed(cmPerSecond / 100);
}

void CrsfAdapter::decodeAirspeed(const uint8_t *f) { m_writer.setAirSpeed(be16u(f + 1) / 10.0); } // 0.1 km/h

int CrsfAdapter::convertRssiToPercentage(int dbm) {
    if (dbm >= -30)
        return 100;
    if (dbm < -119)
        return 0;
    return static_cast<int>(std::round((dbm + 120) / 90.0 * 100));
}

void CrsfAdapter::decodeLinkStatistics(const uint8_t *f) {
    const int rssiByte = f[5] == 1 ? f[2] : f[1];
    m_writer.updateRssi(convertRssiToPercentage(-rssiByte));
    m_writer.updateLinkQuality(f[3]);
}

void CrsfAdapter::decodeAttitude(const uint8_t *f) {
    constexpr double kToDegrees = 180.0 / (std::numbers::pi * 10000);
    // ArduPilot sends yaw in -180..180; the record keeps it 0..360 like every other source.
    double yaw = be16s(f + 5) * kToDegrees;
    if (yaw < 0)
        yaw += 360;
    m_writer.updateAttitude(be16s(f + 1) * kToDegrees, be16s(f + 3) * kToDegrees, yaw);
}

void CrsfAdapter::decodeFlightMode(const uint8_t *f, int size) {
    const auto *text = reinterpret_cast<const char *>(f + 1);
    const auto *nul = static_cast<const char *>(std::memchr(text, 0, static_cast<size_t>(size - 1)));
    if (!nul || nul == text)
        return;
    const int length = static_cast<int>(nul - text);
    if (length != m_lastModeLength || std::memcmp(text, m_lastModeText.data(), static_cast<size_t>(length)) != 0) {
        m_lastModeName = FlightMode::getCrsfModeName(QString::fromLatin1(text, length));
        std::memcpy(m_lastModeText.data(), text, static_cast<size_t>(length));
        m_lastModeLength = length;
    }
    m_writer.setFlightMode(m_lastModeName);
    m_writer.setArmed(false);
}

QString CrsfAdapter::refusalNote(Operation operation) const {
    switch (operation) {
        case VehicleOperation::ParameterDownload: return QStringLiteral("CRSF 协议不支持参数操作");
        case VehicleOperation::ParameterRead:
        case VehicleOperation::ParameterWrite: return QStringLiteral("CRSF 协议不支持");
        case VehicleOperation::FlyTo: return QStringLiteral("CRSF 协议不支持指点飞行");
        case VehicleOperation::AutopilotVersion: return QStringLiteral("CRSF 协议不支持请求飞控版本信息");
        case VehicleOperation::CompassCalibrationStart:
        case VehicleOperation::AccelerometerCalibrationStart: return QStringLiteral("CRSF 协议不支持遥控器校准");
        case VehicleOperation::CompassCalibrationAccept:
        case VehicleOperation::CompassCalibrationCancel:
        case VehicleOperation::LevelCalibration: return QStringLiteral("CRSF 协议不支持校准");
        case VehicleOperation::FlightMode: return QStringLiteral("CRSF 协议不支持设置飞行模式");
        case VehicleOperation::Arming: return QStringLiteral("CRSF 协议不支持设置锁定状态");
        default: return {};
    }
}
