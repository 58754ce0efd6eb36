/*
 * Collects frames one byte at a time, with m_state naming the part expected next. m_offset counts
 * header bytes first and payload bytes afterwards, while m_crc runs over both. A frame reaches the
 * callback only after its checksum matches; in either case the parser then returns to idle.
 */
#include "msp_parser.h"

#include "services/telemetry/protocol/crc8.h"

void MspParser::reset() {
    m_state = MspState::idle;
    m_packet.reset();
    m_offset = 0;
    m_crc = 0;
}

void MspParser::processByte(uint8_t b) {
    switch (m_state) {
        case MspState::idle:
            if (b == '$')
                m_state = MspState::headerStart;
            break;
        case MspState::headerStart: m_state = b == 'X' ? MspState::headerX : MspState::idle; break;
        case MspState::headerX:
            // Clears the packet before its type is set, since the same object is reused and
            // decoders rely on zeros after the payload.
            m_packet.reset();
            m_offset = 0;
            m_crc = 0;
            m_state = MspState::headerV2Native;
            if (b == '<') {
                m_packet.type = MspPacketType::command;
            } else if (b == '>') {
                m_packet.type = MspPacketType::response;
            } else {
                m_packet.type = MspPacketType::unknown;
                m_state = MspState::idle;
            }
            break;
        case MspState::headerV2Native:
            m_headerBytes[m_offset++] = b;
            m_crc = Crc8::step(m_crc, b);
            if (m_offset == 5) {
                m_packet.flag = m_headerBytes[0];
                // Low byte first: 65 00 is function 101.
                m_packet.function = static_cast<uint16_t>(m_headerBytes[1] | (m_headerBytes[2] << 8));
                m_packet.payloadSize = static_cast<uint16_t>(m_headerBytes[3] | (m_headerBytes[4] << 8));
                m_offset = 0;
                // This limit is what keeps the payload index below within the buffer.
                if (m_packet.payloadSize > MspPacket::kCapacity)
                    m_state = MspState::idle; // no room for it: drop the frame, look for the next one
                else
                    m_state = m_packet.payloadSize == 0 ? MspState::checksumV2Native : MspState::payloadV2Native;
            }
            break;
        case MspState::payloadV2Native:
            m_packet.payload[static_cast<size_t>(m_offset++)] = b;
            m_crc = Crc8::step(m_crc, b);
            if (m_offset == m_packet.payloadSize)
                m_state = MspState::checksumV2Native;
            break;
        case MspState::checksumV2Native:
            if (b == m_crc) {
                // Visible through state() only while the callback runs; the parser goes back to
                // idle right after it.
                m_state = MspState::commandReceived;
                if (m_onPacket)
                    m_onPacket(m_packet);
            }
            m_state = MspState::idle;
            break;
        case MspState::commandReceived: m_state = MspState::idle; break;
    }
}
