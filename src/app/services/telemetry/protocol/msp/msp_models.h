#pragma once

#include <array>
#include <cstdint>

// Decoded MSP responses. Each model fills itself from a response payload padded with zeros to
// the full 256 bytes, so a short payload reads zeros for the fields it lacks and no decoder can
// read past its input. Offsets in bytes, little-endian.
using MspPayload = std::array<uint8_t, 256>;

namespace msp {
enum Code : uint16_t {
    currentMeterConfig = 40,
    rxConfig = 44,
    failsafeConfig = 75,
    status = 101,
    rawImu = 102,
    rc = 105,
    rawGps = 106,
    compGps = 107,
    attitude = 108,
    altitude = 109,
    sensorStatus = 151,
    setRawRcGoLocation = 208,
    readParameter = 220,
    writeParameter = 222,
    analog = 8194,
    misc = 8195,
    batteryConfig = 8197,
};
} // namespace msp

struct MspStatusModel {
    bool armed = false;
    void parseData(const MspPayload &p);
    bool operator==(const MspStatusModel &) const = default;
};

struct MspRawImuModel {
    std::array<int, 3> acc{}, gyro{}, mag{};
    void parseData(const MspPayload &p);
    bool operator==(const MspRawImuModel &) const = default;
};

// One u16 per two bytes of the padded payload: always 128 channels once decoded.
struct MspRcModel {
    static constexpr int kChannels = 128;
    std::array<uint16_t, kChannels> channels{};
    int channelCount = 0; // 0 until decoded
    void parseData(const MspPayload &p);
    bool operator==(const MspRcModel &) const = default;
};

struct MspRawGpsModel {
    int fixType = 0;
    int numSat = 0;
    double latitude = 0; // both stay 0 unless both raw values are non-zero
    double longitude = 0;
    double altitude = 0;    // m above sea level (the wire carries metres)
    double groundSpeed = 0; // m/s
    void parseData(const MspPayload &p);
    bool operator==(const MspRawGpsModel &) const = default;
};

struct MspAttitudeModel {
    double roll = 0, pitch = 0, yaw = 0; // degrees
    void parseData(const MspPayload &p);
    bool operator==(const MspAttitudeModel &) const = default;
};

struct MspAltitudeModel {
    double altitude = 0; // m
    double vario = 0;    // m/s
    void parseData(const MspPayload &p);
    bool operator==(const MspAltitudeModel &) const = default;
};

struct MspAnalogModel {
    double voltage = 0;  // V
    double amperage = 0; // A
    int mAhDrawn = 0;
    int percentage = 0;
    int rssi = 0; // the flight controller's raw value, 0..1023
    void parseData(const MspPayload &p);
    bool operator==(const MspAnalogModel &) const = default;
};

// Health flags of bytes 1 to 8, in the order of kNames; `decoded` is false until the first response.
struct MspSensorStatusModel {
    static constexpr const char *kNames[8] = {"3D_GYRO", "3D_ACCEL",    "3D_MAG", "ABSOLUTE_PRESSURE",
                                              "GPS",     "RANGEFINDER", "SPEED",  "FLOW"};
    std::array<bool, 8> sensors{};
    bool decoded = false;
    void parseData(const MspPayload &p);
    bool operator==(const MspSensorStatusModel &) const = default;
};

struct MspCurrentMeterConfigModel {
    int type = 0;
    void parseData(const MspPayload &p);
    bool operator==(const MspCurrentMeterConfigModel &) const = default;
};

// Responses whose content is not kept.
template <int Tag>
struct MspEmptyModel {
    void parseData(const MspPayload &) {}
    bool operator==(const MspEmptyModel &) const = default;
};
using MspCompGpsModel = MspEmptyModel<0>;
using MspMiscModel = MspEmptyModel<1>;
using MspBatteryConfigModel = MspEmptyModel<2>;
using MspRxConfigModel = MspEmptyModel<3>;
using MspFailsafeConfigModel = MspEmptyModel<4>;
