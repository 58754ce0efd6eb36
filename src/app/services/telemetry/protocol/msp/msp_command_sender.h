#pragma once

#include <QByteArray>
#include <QGeoCoordinate>
#include <QString>

#include <cstdint>
#include <functional>

// Where MSP requests go: the current transport. The connection service fills the process-wide
// instance; tests hand an adapter their own.
struct MspTransport {
    // Hands one frame to the current transport, not awaited. With no transport it drops the
    // frame and returns true; a transport failure returns false with the reason in `error`.
    std::function<bool(const QByteArray &frame, QString &error)> send;
    // True while a current transport exists and its link is up.
    std::function<bool()> isConnected;
    // Who installed the functions above (removes them only while they are still its own).
    const void *owner = nullptr;

    static MspTransport &current();
};

// Builds MSP v2 requests and hands them to the transport.
class MspCommandSender {
public:
    // The ten messages of one poll cycle, in the order they are requested.
    static constexpr uint16_t kPollCodes[10] = {101, 102, 105, 106, 107, 108, 109, 8194, 8195, 151};

    // transport: nullptr means the process-wide MspTransport::current(), looked up per send.
    explicit MspCommandSender(const MspTransport *transport = nullptr) : m_transport(transport) {}

    // One request frame; false when the transport failed (logged).
    bool sendCommand(uint16_t function, const QByteArray &payload = {});
    // One poll cycle: the ten requests, only while the transport is connected.
    void requestAllData();
    bool goLocation(const QGeoCoordinate &coordinate);
    bool requestParameter(const QString &name);
    bool setParameter(const QString &name, double value);

private:
    const MspTransport &transport() const { return m_transport ? *m_transport : MspTransport::current(); }

    const MspTransport *m_transport;
};
