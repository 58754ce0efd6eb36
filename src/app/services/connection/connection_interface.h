#pragma once

#include "models/connection_type.h"
#include "reactive/observable.h"
#include "utils/text_error.h"

#include <QByteArray>
#include <QException>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

// The error a transport future fails with (a send that went wrong, a disconnection the platform
// refused). Its text is what the transport logged or mapped.
class TransportError : public TextError<TransportError> {
public:
    using TextError::TextError;
};

// Common base of the four transports. One object serves one attempt: it starts disconnected,
// `connect()` opens it once, `disconnect()` closes it; a new attempt makes a new object.
//
// Every operation runs on the event loop that owns the object and answers with a QFuture that
// finishes on that loop; a failed future carries a TransportError. utils/future_util.h reads such
// futures: whenFinished attaches a continuation (QFuture::then(context, ...) asserts in Qt 6.4 when
// the context is gone first), futureErrorText gives the error text of a finished one.
//
// `isConnected` is written only by the transport itself. Once a transport is closed, nothing of its
// old socket, device or reader can reach it any more, so a replaced or closed transport never flips
// its flag again; listeners connected with a context object end with the transport or the context.
//
// The names connect/disconnect hide QObject's members of the same name inside these classes, so
// code in them spells Qt's signal connections QObject::connect.
class ConnectionInterface : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

public:
    using DataReceiver = std::function<void(const QByteArray &)>;

    explicit ConnectionInterface(QObject *parent = nullptr) : QObject(parent) {}

    bool isConnected() const { return m_isConnected.get(); }

    // Receiver of every inbound block, in arrival order; none by default.
    const DataReceiver &onDataReceived() const { return m_onDataReceived; }
    void setOnDataReceived(DataReceiver receiver) { m_onDataReceived = std::move(receiver); }

    virtual ConnectionType type() const = 0;

    // Opens the link: true when it is up, false when it could not be opened (already logged).
    virtual QFuture<bool> connect() = 0;
    // Closes the link and clears isConnected.
    virtual QFuture<void> disconnect() = 0;
    // Sends one frame. A send on a link that is down is logged and dropped without an error.
    virtual QFuture<void> sendData(const QByteArray &bytes) = 0;
    // Passes one inbound block to onDataReceived; an exception of the receiver is logged and
    // swallowed, so the link stays up.
    virtual void handleData(const QByteArray &bytes);

signals:
    void isConnectedChanged(bool connected);

protected:
    void setConnected(bool connected) {
        if (m_isConnected.assign(connected))
            emit isConnectedChanged(connected);
    }
    // False, with the log line, when a send cannot go out: the link is down, or the transport has
    // no socket to send on.
    bool readyToSend(bool hasSocket = true) const;
    // Hands a block to the receiver; false when the receiver threw (text in *error).
    bool deliver(const QByteArray &bytes, QString *error);

    static QFuture<bool> readyResult(bool value) { return QtFuture::makeReadyFuture(value); }
    static QFuture<void> readyDone() { return QtFuture::makeReadyFuture(); }
    static QFuture<void> failedDone(const QString &text) {
        return QtFuture::makeExceptionalFuture<void>(TransportError(text));
    }

private:
    sv::Observable<bool> m_isConnected{false};
    DataReceiver m_onDataReceived;
};
