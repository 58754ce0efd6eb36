#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

// Direction of an MSP v2 frame: '<' is a request to the flight controller, '>' its response.
enum class MspPacketType { command, response, unknown };

// The content of one MSP v2 frame ("$X"). The payload has room for kCapacity bytes; valid are the
// first payloadSize. The parser reuses one packet for every frame, so the bytes after
// payloadSize are always zero.
struct MspPacket {
    static constexpr int kCapacity = 256;

    MspPacketType type = MspPacketType::unknown;
    uint8_t flag = 0;
    uint16_t function = 0;
    uint16_t payloadSize = 0;
    std::array<uint8_t, kCapacity> payload{};

    MspPacket() = default;
    // A packet whose payload is the given bytes (at most kCapacity are kept; payloadSize is the
    // full length, as the frame announces it).
    MspPacket(MspPacketType type, uint16_t function, const QByteArray &payload = {});

    void reset();
};

// Turns packets into complete frames for sending.
class MspPacketSerializer {
public:
    // Frame bytes of `packet`: "$X", '<' for a command and '>' otherwise, flag, function, size,
    // payload and checksum. Payload indexes beyond the packet's capacity are skipped.
    static QByteArray serializePacket(const MspPacket &packet);
    // Frame bytes of a request with any payload length (up to 65535 bytes).
    static QByteArray serializeCommand(uint16_t function, const QByteArray &payload);

private:
    static QByteArray frame(MspPacketType type, uint8_t flag, uint16_t function, uint16_t size, const uint8_t *payload,
                            size_t available);
};
