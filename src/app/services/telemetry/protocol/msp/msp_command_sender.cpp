/*
 * Encodes requests as little-endian payloads and sends them as MSP v2 command frames, all through
 * sendCommand, which logs a refused send.
 */
#include "msp_command_sender.h"

#include "msp_models.h"
#include "msp_packet.h"

#include "utils/log_util.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

bool MspCommandSender::sendCommand(uint16_t function, const QByteArray &payload) {
    QString error;
    if (m_link.send(MspPacketSerializer::serializeCommand(function, payload), &error))
        return true;
    LogUtil::d(QStringLiteral("MSP发送数据失败：") + error);
    return false;
}

void MspCommandSender::requestAllData() {
    // Tested once per cycle, so a disconnected link does not cost ten attempted sends.
    if (!m_link.isConnected())
        return;
    for (uint16_t code : kPollCodes)
        sendCommand(code);
}

bool MspCommandSender::goLocation(const QGeoCoordinate &coordinate) {
    // The wire carries whole 1e-7 degrees: 47.3977421 becomes 473977421, and 180 becomes
    // 1800000000, which still fits an int32.
    const double lat = std::round(coordinate.latitude() * 10'000'000);
    const double lon = std::round(coordinate.longitude() * 10'000'000);
    constexpr double kLimit = 2147483647.0;
    // Written as a negated "within limits" test so that NaN, for which each comparison is false,
    // is rejected before the integer cast.
    if (!(std::abs(lat) <= kLimit && std::abs(lon) <= kLimit)) {
        LogUtil::d(QStringLiteral("MSP发送数据失败：") + QStringLiteral("invalid coordinate"));
        return false;
    }
    char payload[8];
    qToLittleEndian(static_cast<int32_t>(lat), payload);
    qToLittleEndian(static_cast<int32_t>(lon), payload + 4);
    return sendCommand(msp::setRawRcGoLocation, QByteArray(payload, 8));
}

bool MspCommandSender::requestParameter(const QString &name) {
    return sendCommand(msp::readParameter, name.toLatin1());
}

bool MspCommandSender::setParameter(const QString &name, double value) {
    QByteArray payload = name.toLatin1();
    // The zero byte ends the name, whose length is not sent. Name "P" with value 1.0 gives 50 00
    // 00 00 80 3F.
    payload.append('\0');
    char bytes[4];
    qToLittleEndian(static_cast<float>(value), bytes);
    payload.append(bytes, 4);
    return sendCommand(msp::writeParameter, payload);
}
