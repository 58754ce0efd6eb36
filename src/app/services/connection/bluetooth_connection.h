#pragma once

#include "ble_link.h"
#include "connection_interface.h"

#include "reactive/scheduler.h"
#include "utils/future_util.h"

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QMetaObject>
#include <QSet>

#include <deque>
#include <functional>
#include <optional>

// Bluetooth LE link to a serial-over-BLE bridge, with no fixed service: after connecting it
// subscribes to every characteristic that notifies or indicates and sends on one writable
// characteristic (the first write-without-response one, else the first writable one).
//
// Sends are queued and written one after another. A frame longer than the link's write size (the
// negotiated ATT payload) goes out as several writes of at most that size, in order; consecutive
// writes start at least writeSpacingMs after the previous write completed.
class BluetoothConnection final : public ConnectionInterface {
    Q_OBJECT

public:
    static constexpr int connectTimeoutMs = 10'000;
    // Service discovery and subscription after the device connected.
    static constexpr int discoveryTimeoutMs = 10'000;
    static constexpr int writeSpacingMs = 10;

    // For a device found by a scan, over QtBluetooth.
    explicit BluetoothConnection(const QBluetoothDeviceInfo &device, QObject *parent = nullptr);
    // Over the given link, which the transport takes over.
    BluetoothConnection(const QBluetoothDeviceInfo &device, BleLink *link, QObject *parent = nullptr);
    ~BluetoothConnection() override;

    const QBluetoothDeviceInfo &device() const { return m_device; }
    const QList<BleCharacteristic> &writableCharacteristics() const { return m_writable; }
    const QList<BleCharacteristic> &notifyCharacteristics() const { return m_notify; }
    const std::optional<BleCharacteristic> &writeCharacteristic() const { return m_writeCharacteristic; }

    ConnectionType type() const override { return ConnectionType::bluetooth; }
    QFuture<bool> connect() override;
    // Fails with the platform's error when the device refuses to disconnect (cleaned up anyway).
    QFuture<void> disconnect() override;
    QFuture<void> sendData(const QByteArray &bytes) override;
    // Received values go to onDataReceived; errors of the receiver are swallowed without a log.
    void handleData(const QByteArray &bytes) override;

private:
    template <typename F>
    auto whileAttempt(int attempt, F fn);

    void onDeviceConnected(int attempt);
    void setUpCharacteristics(int attempt, QList<BleCharacteristic> queue, int index);
    void finishSetUp();
    void failConnect(const QString &error);
    void onConnectionState(bool connected);
    void onDisconnected(const QString &error);
    void cleanUp();

    struct SendJob {
        QByteArray bytes;
        qsizetype offset = 0;
        Completer<void> promise;
    };
    void pumpSend();
    void scheduleChunk();
    void writeChunk();
    void onChunkWritten(qsizetype size, const QString &error);
    void onSendError(const QString &error);
    void dropSends();

    QBluetoothDeviceInfo m_device;
    BleLink *m_link; // child
    QList<BleCharacteristic> m_writable;
    QList<BleCharacteristic> m_notify;
    QList<QMetaObject::Connection> m_stateSubscription;
    QSet<int> m_valueSubscriptions;
    std::optional<BleCharacteristic> m_writeCharacteristic;
    int64_t m_lastWriteTime;

    int m_attempt = 0;
    bool m_connecting = false;
    bool m_foundAny = false;
    Completer<bool> m_connect;
    sv::TimerHandle m_connectTimer;

    bool m_disconnecting = false;
    Completer<void> m_disconnect;
    std::vector<std::function<void()>> m_afterDisconnect;

    std::deque<SendJob> m_sends;
    bool m_writing = false;
    int m_sendGeneration = 0;
    sv::TimerHandle m_spacingTimer;
};
