/*
 * Plays the remote side of a BLE link in-process: calls are counted or recorded on arrival, then
 * answered from the script fields, normally inside the call itself. A hold flag moves the callback
 * into its pending slot, which keeps one callback per operation, so a second held call replaces
 * the first. The connected flag is shared by connect, disconnect and setState, but only the last
 * two emit the state signal.
 */
#pragma once

// A scripted Bluetooth LE peer behind BleLink. By default every operation succeeds at once; an
// operation can be held and answered later by the test.

#include "services/connection/ble_link.h"

#include "reactive/scheduler.h"

#include <QHash>

#include <optional>
#include <vector>

// The id is added to the base UUID, so id 1 gives 0xFF01; ids above 255 would wrap past 16 bits.
inline BleCharacteristic bleCharacteristic(int id, QLowEnergyCharacteristic::PropertyTypes properties) {
    return {id, QBluetoothUuid(quint16(0xFFE0)), QBluetoothUuid(quint16(0xFF00 + id)), properties};
}

class FakeBleLink final : public BleLink {
public:
    struct Write {
        int64_t atMs;
        int characteristicId;
        QByteArray value;
        bool withResponse;
    };

    // --- script ---
    QList<BleService> services;
    bool holdConnect = false;
    QString connectError;
    bool holdDiscovery = false;
    QString discoveryError;
    QHash<int, QString> notifyErrors;
    bool holdWrites = false;
    // An empty entry means success, so {"", "busy"} lets one write pass and fails the next.
    // Entries take precedence over holdWrites.
    std::vector<QString> writeErrors; // answers of the next writes, in order
    bool holdDisconnect = false;
    QString disconnectError;
    int size = 20;

    // --- observations ---
    int connectCalls = 0;
    int disconnectCalls = 0;
    QList<int> notificationsEnabled;
    std::vector<Write> writes;

    // --- held answers ---
    Done pendingConnect;
    ServicesDone pendingDiscovery;
    Done pendingWrite;
    Done pendingDisconnect;

    // --- peer actions ---
    void notify(int characteristicId, const QByteArray &value) { emit valueReceived(characteristicId, value); }
    void setState(bool connected) {
        m_connected = connected;
        emit connectionStateChanged(connected);
    }
    // Needs a held write. The slot is emptied before the callback runs, so a write started from
    // the callback can be held in turn.
    void completeWrite(const QString &error = {}) { std::exchange(pendingWrite, nullptr)(error); }
    void completeDisconnect() { std::exchange(pendingDisconnect, nullptr)(disconnectError); }

    // --- BleLink ---
    void connectToDevice(Done done) override {
        ++connectCalls;
        if (holdConnect) {
            pendingConnect = std::move(done);
            return;
        }
        // Answering a held connect skips this, so the test must also call setState(true).
        if (connectError.isEmpty())
            m_connected = true;
        done(connectError);
    }
    void disconnectFromDevice(Done done) override {
        ++disconnectCalls;
        // The state signal precedes the answer, even a held or failing one.
        if (m_connected)
            setState(false);
        if (holdDisconnect) {
            pendingDisconnect = std::move(done);
            return;
        }
        done(disconnectError);
    }
    bool isDeviceConnected() const override { return m_connected; }
    void discoverServices(ServicesDone done) override {
        if (holdDiscovery) {
            pendingDiscovery = std::move(done);
            return;
        }
        done(discoveryError.isEmpty() ? services : QList<BleService>(), discoveryError);
    }
    void enableNotifications(const BleCharacteristic &characteristic, Done done) override {
        notificationsEnabled.append(characteristic.id);
        done(notifyErrors.value(characteristic.id));
    }
    void write(const BleCharacteristic &characteristic, const QByteArray &value, bool withResponse,
               Done done) override {
        writes.push_back({sv::Scheduler::current().nowMs(), characteristic.id, value, withResponse});
        if (!writeErrors.empty()) {
            const QString error = writeErrors.front();
            // Removed before answering, because the callback may write again and must get the next
            // entry.
            writeErrors.erase(writeErrors.begin());
            done(error);
            return;
        }
        if (holdWrites) {
            pendingWrite = std::move(done);
            return;
        }
        done(QString());
    }
    int writeSize() const override { return size; }

private:
    bool m_connected = false;
};
