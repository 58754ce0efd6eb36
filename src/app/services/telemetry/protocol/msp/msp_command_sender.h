#pragma once

#include "services/telemetry/protocol/link_sender.h"

#include <QByteArray>
#include <QGeoCoordinate>
#include <QString>

#include <cstdint>

// Builds MSP v2 requests and hands them to its adapter's link.
class MspCommandSender {
public:
    // The ten messages of one poll cycle, in the order they are requested.
    static constexpr uint16_t kPollCodes[10] = {101, 102, 105, 106, 107, 108, 109, 8194, 8195, 151};

    explicit MspCommandSender(LinkSender link = {}) : m_link(std::move(link)) {}

    // One request frame; false when the link refused it (logged). Without a link the frame is
    // dropped and the send counts as done.
    bool sendCommand(uint16_t function, const QByteArray &payload = {});
    // One poll cycle: the ten requests, only while the link is connected.
    void requestAllData();
    bool goLocation(const QGeoCoordinate &coordinate);
    bool requestParameter(const QString &name);
    bool setParameter(const QString &name, double value);

private:
    LinkSender m_link;
};
