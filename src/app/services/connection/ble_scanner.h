#pragma once

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QObject>

#include <memory>

// The Bluetooth LE central's scanning side: adapter state, a scan with a time-out, and the list of
// everything seen so far. A seam over QtBluetooth; tests drive a fake.
class BleScanner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAdapterOn() const = 0;
    // Starts a scan with no filter; errors arrive through scanFailed.
    virtual void startScan(int timeoutMs) = 0;
    virtual void stopScan() = 0;

    // The platform scanner of this machine.
    static std::unique_ptr<BleScanner> createDefault();

signals:
    // The whole list of devices seen in this scan, each with its last RSSI.
    void resultsChanged(const QList<QBluetoothDeviceInfo> &devices);
    void scanFailed(const QString &error);
};
