#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

// The way out to one link: hands frames to the transport it was made for and tells whether that
// transport is up. The connection service makes one for its link and hands it to the telemetry
// service, which gives it to every adapter it creates; the adapters, their parameter and mission
// protocols and their command senders send through nothing else. Two links in one process each
// have their own sender, so nothing sent for one vehicle can reach the other.
//
// A default-made sender belongs to no link: it drops every frame and is never connected.
// Cheap to copy; copies lead to the same link.
class LinkSender {
public:
    // Hands one frame over, not awaited; false with the reason in `error` when the link refused it.
    using SendFunction = std::function<bool(const QByteArray &frame, QString &error)>;
    using ConnectedFunction = std::function<bool()>;

    LinkSender() = default;
    LinkSender(SendFunction send, ConnectedFunction isConnected)
        : m_send(std::move(send)), m_isConnected(std::move(isConnected)) {}

    // True when the frame was handed over, or dropped for want of a link; false when the link
    // refused it, with the reason in `error` when given.
    bool send(const QByteArray &frame, QString *error = nullptr) const {
        if (!m_send)
            return true;
        QString reason;
        const bool ok = m_send(frame, reason);
        if (!ok && error)
            *error = reason;
        return ok;
    }

    // True while the link's transport is up.
    bool isConnected() const { return m_isConnected && m_isConnected(); }

    // Whether this sender leads to a link at all.
    bool hasLink() const { return bool(m_send); }

private:
    SendFunction m_send;
    ConnectedFunction m_isConnected;
};
