#pragma once

#include "ble_link.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QLowEnergyController>
#include <QLowEnergyService>

#include <deque>
#include <vector>

// BleLink over QtBluetooth's QLowEnergyController (BlueZ on Linux). Error texts name what went
// wrong in the words the transport looks for: a lost link mentions "disconnected" or "GATT", a
// write to a characteristic that does not allow it says "WRITE property is not supported".
class QtBleLink final : public BleLink {
    Q_OBJECT

public:
    explicit QtBleLink(const QBluetoothDeviceInfo &device, QObject *parent = nullptr);
    ~QtBleLink() override;

    void connectToDevice(Done done) override;
    void disconnectFromDevice(Done done) override;
    bool isDeviceConnected() const override;
    void discoverServices(ServicesDone done) override;
    void enableNotifications(const BleCharacteristic &characteristic, Done done) override;
    void write(const BleCharacteristic &characteristic, const QByteArray &value, bool withResponse, Done done) override;
    int writeSize() const override;

private:
    struct Entry {
        QLowEnergyService *service;
        QLowEnergyCharacteristic characteristic;
    };
    struct ServiceOps {
        std::deque<Done> descriptorWrites;
        std::deque<Done> characteristicWrites;
    };

    void onStateChanged(QLowEnergyController::ControllerState state);
    void onControllerError();
    void onDiscoveryFinished();
    void addService(QLowEnergyService *service);
    void finishDiscovery(const QString &error);
    void failServiceOps(QLowEnergyService *service, const QString &error);
    void failEverything(const QString &error);
    const Entry *entry(const BleCharacteristic &characteristic) const;
    void releaseServices();

    QLowEnergyController *m_controller;
    bool m_connected = false;
    std::vector<Done> m_connectDone;
    std::vector<Done> m_disconnectDone;
    ServicesDone m_discoverDone;
    QList<QBluetoothUuid> m_serviceOrder;
    QList<QLowEnergyService *> m_services;
    QSet<QLowEnergyService *> m_detailsPending;
    QList<Entry> m_entries; // index = BleCharacteristic::id
    QHash<QLowEnergyService *, ServiceOps> m_ops;
};
