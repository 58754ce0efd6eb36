/*
 * Reads fields at fixed offsets from the zero-padded 256-byte payload and scales them to the units
 * of the models. The small readers at the top do no bounds check; they rely on constant offsets
 * that stay within the array.
 */
#include "msp_models.h"

namespace {
uint16_t u16(const MspPayload &p, int at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
// Reinterprets the bits as two's complement: FF FF reads as -1.
int16_t s16(const MspPayload &p, int at) { return static_cast<int16_t>(u16(p, at)); }
uint32_t u32(const MspPayload &p, int at) {
    // Each byte is widened to unsigned before the shift; a plain uint8_t would promote to signed
    // int, and a high top byte would reach the sign bit.
    return static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
           (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
}
int32_t s32(const MspPayload &p, int at) { return static_cast<int32_t>(u32(p, at)); }
} // namespace

// Bit 0 of the 32-bit word at offset 6 is the armed flag.
void MspStatusModel::parseData(const MspPayload &p) { armed = (u32(p, 6) & 1u) != 0; }

void MspRawImuModel::parseData(const MspPayload &p) {
    for (int i = 0; i < 3; ++i) {
        acc[i] = s16(p, 2 * i);
        gyro[i] = s16(p, 6 + 2 * i);
        mag[i] = s16(p, 12 + 2 * i);
    }
}

void MspRcModel::parseData(const MspPayload &p) {
    // The last channel reads bytes 254 and 255, exactly the end of the payload.
    for (int i = 0; i < kChannels; ++i)
        channels[i] = u16(p, 2 * i);
    channelCount = kChannels;
}

void MspRawGpsModel::parseData(const MspPayload &p) {
    fixType = p[0];
    numSat = p[1];
    const int32_t lat = s32(p, 2);
    const int32_t lon = s32(p, 6);
    if (lat != 0 && lon != 0) {
        latitude = lat / 10'000'000.0;
        longitude = lon / 10'000'000.0;
    }
    altitude = u16(p, 10);            // INAV sends whole metres here
    groundSpeed = u16(p, 12) / 100.0; // cm/s
}

void MspAttitudeModel::parseData(const MspPayload &p) {
    // Roll and pitch arrive in tenths of a degree, yaw in whole degrees: a raw 123 is a roll of
    // 12.3 but a yaw of 123.
    roll = s16(p, 0) / 10.0;
    pitch = s16(p, 2) / 10.0;
    yaw = s16(p, 4);
}

void MspAltitudeModel::parseData(const MspPayload &p) {
    altitude = s32(p, 0) / 100.0;
    vario = s16(p, 4) / 100.0;
}

void MspAnalogModel::parseData(const MspPayload &p) {
    // A raw 1680 is 16.8 V.
    voltage = u16(p, 1) / 100.0;
    amperage = s16(p, 3) / 100.0;
    mAhDrawn = s32(p, 9);
    percentage = p[21];
    rssi = u16(p, 22);
}

void MspSensorStatusModel::parseData(const MspPayload &p) {
    // Byte 0 is skipped; the flags start at byte 1.
    for (int i = 0; i < 8; ++i)
        sensors[i] = p[1 + i] != 0;
    decoded = true;
}

void MspCurrentMeterConfigModel::parseData(const MspPayload &p) { type = p[4]; }
