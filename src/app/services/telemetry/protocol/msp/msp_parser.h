#pragma once

#include "msp_packet.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

enum class MspState { idle, headerStart, headerX, headerV2Native, payloadV2Native, checksumV2Native, commandReceived };

// Byte-by-byte state machine that finds MSP v2 frames in a received stream, checks their CRC and
// hands each good frame to onPacket. It keeps its state between blocks, so a frame may span any
// number of blocks and a block may hold several frames. The packet passed to onPacket is the
// parser's own: the receiver copies what it needs before returning. A frame whose size field
// exceeds the payload capacity is dropped as soon as the size is read.
class MspParser {
public:
    using PacketCallback = std::function<void(const MspPacket &)>;

    explicit MspParser(PacketCallback onPacket) : m_onPacket(std::move(onPacket)) {}

    void processData(const uint8_t *data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            processByte(data[i]);
    }
    void processData(const QByteArray &bytes) {
        processData(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }
    void reset();

    MspState state() const { return m_state; }

private:
    void processByte(uint8_t b);

    PacketCallback m_onPacket;
    MspState m_state = MspState::idle;
    MspPacket m_packet;
    uint8_t m_headerBytes[5] = {};
    int m_offset = 0;
    uint8_t m_crc = 0;
};
