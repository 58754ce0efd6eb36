/*
 * Runs a Bluetooth LE link as one byte channel, driven by callbacks and timers. connect() leads
 * through device connection, service discovery and characteristic set-up; a failing step ends in
 * disconnect(), and onDisconnected then settles the waiting connect result. sendData queues
 * frames, and pumpSend, scheduleChunk, writeChunk and onChunkWritten carry the front one out piece
 * by piece. Two counters sort out late callbacks: m_attempt for connecting, m_sendGeneration for
 * sending. cleanUp empties the link's state, whether the peer dropped the link or this side closed
 * it.
 */
#include "bluetooth_connection.h"

#include "qt_ble_link.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <mutex>

namespace {

QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

void bluetoothSilencingFilter(QLoggingCategory *category) {
    // Null while installFilter runs, because Qt passes the existing categories to the new filter
    // before it returns the old one.
    if (g_previousFilter)
        g_previousFilter(category);
    // The 12 characters compared are a prefix, so subcategories such as "qt.bluetooth.bluez" are
    // silenced too. This comes after the previous filter, which could otherwise switch them on
    // again.
    if (qstrncmp(category->categoryName(), "qt.bluetooth", 12) == 0) {
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, false);
    }
}

// The Bluetooth layer's own logging is switched off once, when the first transport is made.
void silenceBluetoothLogging() {
    static std::once_flag once;
    std::call_once(once, [] { g_previousFilter = QLoggingCategory::installFilter(bluetoothSilencingFilter); });
}

// Case-sensitive match on the error text: "device disconnected" counts as a lost link, while a
// text with only "Connection" in it does not.
bool namesLostLink(const QString &error) {
    return error.contains(QLatin1String("disconnected")) || error.contains(QLatin1String("connection")) ||
           error.contains(QLatin1String("GATT"));
}

} // namespace

BluetoothConnection::BluetoothConnection(const QBluetoothDeviceInfo &device, QObject *parent)
    : BluetoothConnection(device, new QtBleLink(device), parent) {}

BluetoothConnection::BluetoothConnection(const QBluetoothDeviceInfo &device, BleLink *link, QObject *parent)
    : ConnectionInterface(parent), m_device(device), m_link(link), m_lastWriteTime(sv::Scheduler::current().nowMs()) {
    silenceBluetoothLogging();
    // The link becomes a child, so it is deleted with the transport.
    m_link->setParent(this);
    QObject::connect(m_link, &BleLink::valueReceived, this, [this](int characteristicId, const QByteArray &value) {
        // Values pass only from characteristics whose notifications were confirmed in
        // setUpCharacteristics; after cleanUp the set is empty and late values are dropped.
        if (m_valueSubscriptions.contains(characteristicId))
            handleData(value);
    });
}

BluetoothConnection::~BluetoothConnection() {
    // Nothing the link reports from here on reaches this object.
    QObject::disconnect(m_link, nullptr, this, nullptr);
    m_connectTimer.cancel();
    m_spacingTimer.cancel();
    // A waiting connect() gets false and queued sends finish without an error, so their callers
    // are not left hanging.
    m_connect.complete(false);
    for (SendJob &job : m_sends)
        job.promise.complete();
}

// Wraps a link callback of one connect attempt: it is dropped once the transport is gone or the
// attempt has ended (failed, timed out, disconnected).
template <typename F>
auto BluetoothConnection::whileAttempt(int attempt, F fn) {
    return [self = QPointer<BluetoothConnection>(this), attempt, fn = std::move(fn)](auto &&...args) {
        // self is tested first because the other two read members. Example: attempt 1 times out
        // and attempt 2 starts; a late callback still holding 1 finds m_attempt at 2 and does
        // nothing.
        if (self && self->m_connecting && self->m_attempt == attempt)
            fn(std::forward<decltype(args)>(args)...);
    };
}

QFuture<bool> BluetoothConnection::connect() {
    // A second call during an attempt shares its future instead of starting another.
    if (m_connecting)
        return m_connect.future();
    m_connect = Completer<bool>();
    const QFuture<bool> result = m_connect.future();
    const int attempt = ++m_attempt;
    m_connecting = true;
    m_foundAny = false;
    m_writable.clear();
    m_notify.clear();

    // Armed before connectToDevice, so that a link answering at once finds this timer in place and
    // onDeviceConnected can replace it.
    m_connectTimer = sv::Scheduler::current().singleShot(
        connectTimeoutMs, this, whileAttempt(attempt, [this] { failConnect(QStringLiteral("连接超时")); }));
    m_link->connectToDevice(whileAttempt(attempt, [this, attempt](const QString &error) {
        if (error.isEmpty())
            onDeviceConnected(attempt);
        else
            failConnect(error);
    }));
    return result;
}

void BluetoothConnection::onDeviceConnected(int attempt) {
    m_connectTimer.cancel();
    m_connectTimer = sv::Scheduler::current().singleShot(
        discoveryTimeoutMs, this, whileAttempt(attempt, [this] { failConnect(QStringLiteral("服务发现超时")); }));

    // Subscriptions left from an earlier connection would handle each state change twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_stateSubscription))
        QObject::disconnect(connection);
    m_stateSubscription = {
        QObject::connect(m_link, &BleLink::connectionStateChanged, this, &BluetoothConnection::onConnectionState),
        QObject::connect(m_link, &BleLink::connectionStateError, this, [this](const QString &) { disconnect(); }),
    };
    // The state stream starts with the present state.
    onConnectionState(m_link->isDeviceConnected());

    m_link->discoverServices(
        whileAttempt(attempt, [this, attempt](const QList<BleService> &services, const QString &error) {
            if (!error.isEmpty()) {
                failConnect(error);
                return;
            }
            // Flattened into one list, so that set-up can be resumed from a single index.
            QList<BleCharacteristic> all;
            for (const BleService &service : services)
                all += service.characteristics;
            setUpCharacteristics(attempt, all, 0);
        }));
}

// Visits the characteristics in discovery order; switching a notification on is awaited before
// the next one is visited.
void BluetoothConnection::setUpCharacteristics(int attempt, QList<BleCharacteristic> queue, int index) {
    // A loop that pauses: at a notifying characteristic it returns, and the link's callback
    // re-enters at index + 1 with its own copy of the queue. With write, notify, write, the first
    // call handles 0 and 1, and the callback goes on with 2.
    for (; index < queue.size(); ++index) {
        const BleCharacteristic &characteristic = queue.at(index);
        if (characteristic.canWrite() || characteristic.canWriteWithoutResponse()) {
            m_writable.append(characteristic);
            // The first write-without-response characteristic wins; later ones are listed in
            // m_writable but do not replace it.
            if (!m_writeCharacteristic && characteristic.canWriteWithoutResponse())
                m_writeCharacteristic = characteristic;
            m_foundAny = true;
        }
        if (characteristic.canNotify()) {
            m_notify.append(characteristic);
            const int id = characteristic.id;
            m_link->enableNotifications(characteristic,
                                        whileAttempt(attempt, [this, attempt, queue, index, id](const QString &error) {
                                            if (!error.isEmpty()) {
                                                failConnect(error);
                                                return;
                                            }
                                            m_valueSubscriptions.insert(id);
                                            m_foundAny = true;
                                            setUpCharacteristics(attempt, queue, index + 1);
                                        }));
            return;
        }
    }
    finishSetUp();
}

void BluetoothConnection::finishSetUp() {
    m_connectTimer.cancel();
    // Reached when the peer offers only writes with response; writeChunk then asks for a response
    // on each piece.
    if (!m_writeCharacteristic && !m_writable.isEmpty())
        m_writeCharacteristic = m_writable.first();
    // One writable or one notifying characteristic is enough. A peer that only notifies connects
    // too, and sendData then drops its frames.
    if (!m_foundAny) {
        failConnect(AppTranslations::tr(QStringLiteral("bluetooth.no_valid_service")));
        return;
    }
    // Cleared before the result is given out, so late callbacks of this attempt are ignored from
    // here on.
    m_connecting = false;
    setConnected(true);
    m_connect.complete(true);
}

void BluetoothConnection::failConnect(const QString &error) {
    LogUtil::d(QStringLiteral("蓝牙连接失败: ") + error);
    // The attempt ends here; its result follows once the device is disconnected.
    m_connecting = false;
    m_connectTimer.cancel();
    disconnect();
}

void BluetoothConnection::onConnectionState(bool connected) {
    setConnected(connected);
    if (connected)
        return;
    // cleanUp also removes the state subscription this call came through. A link lost after set-up
    // needs nothing more; an attempt still under way must go on to failConnect, or its connect()
    // future would stay open.
    cleanUp();
    if (m_connecting)
        failConnect(QStringLiteral("device disconnected"));
}

QFuture<void> BluetoothConnection::disconnect() {
    // Callers that overlap share one disconnection and its result.
    if (m_disconnecting)
        return m_disconnect.future();
    m_connecting = false;
    m_connectTimer.cancel();
    m_disconnecting = true;
    m_disconnect = Completer<void>();
    const QFuture<void> result = m_disconnect.future();
    // Not wrapped in whileAttempt: the attempt has just been ended above, yet this answer must
    // still arrive to settle the futures.
    m_link->disconnectFromDevice([self = QPointer<BluetoothConnection>(this)](const QString &error) {
        if (self)
            self->onDisconnected(error);
    });
    return result;
}

void BluetoothConnection::onDisconnected(const QString &error) {
    // Cleared first, so that code run by the futures or callbacks below can start a new
    // disconnection.
    m_disconnecting = false;
    cleanUp();
    // The state is already cleaned up in both cases; the error decides only how the futures end. A
    // connect() still waiting gets false, or fails with the same error.
    if (error.isEmpty()) {
        m_connect.complete(false);
        m_disconnect.complete();
    } else {
        m_connect.fail(TransportError(error));
        m_disconnect.fail(TransportError(error));
    }
    std::vector<std::function<void()>> after;
    // Swapped out before running, so a callback that queues another one does not change the vector
    // being walked.
    after.swap(m_afterDisconnect);
    for (const auto &fn : after)
        fn();
}

void BluetoothConnection::cleanUp() {
    for (const QMetaObject::Connection &connection : std::as_const(m_stateSubscription))
        QObject::disconnect(connection);
    m_stateSubscription.clear();
    m_valueSubscriptions.clear();
    m_notify.clear();
    m_writable.clear();
    // Reset before dropSends: a sender that reacts to its finished frame by sending again is then
    // turned away by sendData instead of refilling the queue.
    m_writeCharacteristic.reset();
    dropSends();
    setConnected(false);
}

void BluetoothConnection::handleData(const QByteArray &bytes) {
    QString ignored;
    deliver(bytes, &ignored);
}

QFuture<void> BluetoothConnection::sendData(const QByteArray &bytes) {
    // isConnected rises as soon as the device is connected, before set-up has picked a write
    // characteristic. A frame sent in that gap is dropped with a finished future.
    if (!isConnected() || !m_writeCharacteristic)
        return readyDone();
    SendJob job{bytes, 0, Completer<void>()};
    const QFuture<void> result = job.promise.future();
    m_sends.push_back(std::move(job));
    pumpSend();
    return result;
}

void BluetoothConnection::pumpSend() {
    // m_writing stays true from a frame's first piece to its last, including the pauses between
    // them, so frames never interleave.
    if (m_writing || m_sends.empty())
        return;
    m_writing = true;
    scheduleChunk();
}

void BluetoothConnection::scheduleChunk() {
    // Example: last write completed at 1000 and now is 1004, so the wait is 1000 + 10 - 1004 = 6
    // ms. From 1010 on it is zero or less and the piece goes out at once.
    const int64_t wait = m_lastWriteTime + writeSpacingMs - sv::Scheduler::current().nowMs();
    if (wait <= 0) {
        writeChunk();
        return;
    }
    const int generation = m_sendGeneration;
    m_spacingTimer = sv::Scheduler::current().singleShot(wait, this, [this, generation] {
        if (generation == m_sendGeneration)
            writeChunk();
    });
}

void BluetoothConnection::writeChunk() {
    SendJob &job = m_sends.front();
    if (!m_writeCharacteristic) { // the link went down while this frame waited
        dropSends();
        return;
    }
    const BleCharacteristic characteristic = *m_writeCharacteristic;
    bool withResponse = false;
    if (characteristic.canWriteWithoutResponse()) {
        withResponse = false;
    } else if (characteristic.canWrite()) {
        withResponse = true;
    } else {
        onSendError(AppTranslations::tr(QStringLiteral("bluetooth.write_not_supported")));
        return;
    }
    // At least 1, because a size of zero would give empty pieces and the offset would never move
    // on.
    const qsizetype size = std::max(1, m_link->writeSize());
    // With a write size of 20, a 50-byte frame goes out from offsets 0, 20 and 40 as 20, 20 and 10
    // bytes; mid shortens the last piece.
    const QByteArray chunk = job.bytes.mid(job.offset, size);
    const int generation = m_sendGeneration;
    m_link->write(
        characteristic, chunk, withResponse,
        [self = QPointer<BluetoothConnection>(this), generation, written = chunk.size()](const QString &error) {
            // After dropSends the front of the queue is no longer the frame this write belonged
            // to, so an answer from an older generation must not touch it.
            if (self && generation == self->m_sendGeneration)
                self->onChunkWritten(written, error);
        });
}

void BluetoothConnection::onChunkWritten(qsizetype size, const QString &error) {
    if (!error.isEmpty()) {
        onSendError(error);
        return;
    }
    m_lastWriteTime = sv::Scheduler::current().nowMs();
    SendJob &job = m_sends.front();
    job.offset += size;
    if (job.offset < job.bytes.size()) {
        scheduleChunk();
        return;
    }
    // The promise is copied out and the queue state settled before completing, so a sender that
    // queues its next frame in response meets a consistent queue. If that already started a write,
    // the pumpSend below returns at once.
    Completer<void> done = job.promise;
    m_sends.pop_front();
    m_writing = false;
    done.complete();
    pumpSend();
}

void BluetoothConnection::onSendError(const QString &error) {
    Completer<void> failed = m_sends.front().promise;
    // Taken off the queue first; otherwise cleanUp would finish this frame as if nothing had gone
    // wrong.
    m_sends.pop_front();
    m_writing = false;
    if (error.contains(QLatin1String("WRITE property is not supported"))) {
        failed.fail(TransportError(AppTranslations::tr(QStringLiteral("bluetooth.write_not_supported"))));
    } else if (namesLostLink(error)) {
        // The sender learns of the error once the link is down.
        m_afterDisconnect.push_back([failed, error]() mutable { failed.fail(TransportError(error)); });
        // No pumpSend on this path: the frames behind this one wait for the clean-up, which
        // finishes them without an error.
        disconnect();
        return;
    } else {
        failed.fail(TransportError(error));
    }
    pumpSend();
}

void BluetoothConnection::dropSends() {
    // Makes outstanding write answers and spacing timers stale: one that holds 3 finds 4 and is
    // ignored.
    ++m_sendGeneration;
    m_spacingTimer.cancel();
    m_writing = false;
    std::deque<SendJob> dropped;
    dropped.swap(m_sends);
    // Dropped frames finish normally, so a finished send does not prove that the bytes went out.
    for (SendJob &job : dropped)
        job.promise.complete();
}
