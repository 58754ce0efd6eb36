#pragma once

#include "services/connection/connection_interface.h"

#include <QList>

// A transport whose outcome the test decides. connect() answers `result` at once (and raises the
// link when true); the peer can drop the link with peerClose().
class FakeTransport : public ConnectionInterface {
public:
    explicit FakeTransport(ConnectionType type, bool result = true) : m_type(type), m_result(result) {}
    ConnectionType type() const override { return m_type; }
    QFuture<bool> connect() override {
        ++connectCalls;
        if (m_throw)
            return QtFuture::makeExceptionalFuture<bool>(TransportError(QStringLiteral("boom")));
        if (m_result)
            setConnected(true);
        return QtFuture::makeReadyFuture(m_result);
    }
    QFuture<void> disconnect() override {
        ++disconnectCalls;
        setConnected(false);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> sendData(const QByteArray &bytes) override {
        sent << bytes;
        return QtFuture::makeReadyFuture();
    }
    void peerClose() { setConnected(false); }
    void raiseLink() { setConnected(true); }
    void throwOnConnect() { m_throw = true; }

    int connectCalls = 0;
    int disconnectCalls = 0;
    QList<QByteArray> sent;

private:
    ConnectionType m_type;
    bool m_result;
    bool m_throw = false;
};
