#pragma once

#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QLowEnergyCharacteristic>
#include <QObject>
#include <QString>

#include <functional>

// One characteristic of the peer as the link reports it. `id` is the link's own handle for it,
// unique within one discovery.
struct BleCharacteristic {
    int id = -1;
    QBluetoothUuid serviceUuid;
    QBluetoothUuid uuid;
    QLowEnergyCharacteristic::PropertyTypes properties;

    bool canWrite() const { return properties.testFlag(QLowEnergyCharacteristic::Write); }
    bool canWriteWithoutResponse() const { return properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse); }
    bool canNotify() const {
        return properties.testFlag(QLowEnergyCharacteristic::Notify) ||
               properties.testFlag(QLowEnergyCharacteristic::Indicate);
    }
};

struct BleService {
    QBluetoothUuid uuid;
    QList<BleCharacteristic> characteristics;
};

// The Bluetooth LE central's view of one peer device, as the transport needs it: connect,
// connection state, service discovery, notifications, writes, disconnect. A seam over QtBluetooth
// (tests drive a fake). Operations answer through their callback, on the event loop, with an empty
// error text on success; every callback is called exactly once.
class BleLink : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const QString &error)>;
    using ServicesDone = std::function<void(const QList<BleService> &services, const QString &error)>;

    explicit BleLink(QObject *parent = nullptr) : QObject(parent) {}

    // A direct connection (no automatic reconnection); the caller applies its own time-out.
    virtual void connectToDevice(Done done) = 0;
    virtual void disconnectFromDevice(Done done) = 0;
    virtual bool isDeviceConnected() const = 0;
    // Every service with its characteristics, in discovery order.
    virtual void discoverServices(ServicesDone done) = 0;
    // Switches notifications (or indications) of the characteristic on.
    virtual void enableNotifications(const BleCharacteristic &characteristic, Done done) = 0;
    virtual void write(const BleCharacteristic &characteristic, const QByteArray &value, bool withResponse,
                       Done done) = 0;
    // The most bytes one write carries: the negotiated ATT payload (ATT MTU - 3), 20 by default.
    virtual int writeSize() const = 0;

signals:
    void connectionStateChanged(bool connected);
    void connectionStateError(const QString &error);
    void valueReceived(int characteristicId, const QByteArray &value);
};
