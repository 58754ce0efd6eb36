/*
 * Offers the connection page and the link code one object for status, scan results and parameters.
 * As properties, the status and the scan results are read-only, while the parameters can be
 * written from QML and are saved through listeners that onStart() installs. QML cannot create this
 * type; it works with an object made in C++. A device is known by its id text throughout, which
 * links the connected device, the scan results and the table of signal strengths.
 */
#pragma once

#include "models/connection_type.h"

#include <reactive/observable.h>
#include <reactive/observable_list.h>

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One result of a Bluetooth LE scan: the device and its signal strength in dBm.
struct BleScanResult {
    // Supplies the id through deviceId(), which decides whether a new result replaces an older
    // one.
    QBluetoothDeviceInfo device;
    // The same value that getDeviceRssi() returns for an unknown device, so a result without a
    // reading and a device never seen look alike.
    int rssi = -100;
};

// The observable link status and the stored connection parameters. Ports are kept as text and
// parsed only when a link is opened.
class ConnectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY isConnectingChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QString connectionType READ connectionTypeName NOTIFY connectionTypeChanged)
    Q_PROPERTY(QString connectedDeviceId READ connectedDeviceId NOTIFY connectedDeviceChanged)
    Q_PROPERTY(QVariantList scanResults READ scanResultsVariant NOTIFY scanResultsChanged)
    Q_PROPERTY(QString tcpHost READ tcpHost WRITE setTcpHost NOTIFY tcpHostChanged)
    Q_PROPERTY(QString tcpPort READ tcpPort WRITE setTcpPort NOTIFY tcpPortChanged)
    Q_PROPERTY(QString udpHost READ udpHost WRITE setUdpHost NOTIFY udpHostChanged)
    Q_PROPERTY(QString udpPort READ udpPort WRITE setUdpPort NOTIFY udpPortChanged)
    Q_PROPERTY(QString serialPort READ serialPort WRITE setSerialPort NOTIFY serialPortChanged)
    Q_PROPERTY(int serialBaudRate READ serialBaudRate WRITE setSerialBaudRate NOTIFY serialBaudRateChanged)

public:
    // Only links the scan list to its signal; the stored parameters are not read until onStart().
    ConnectionState();

    // Loads the stored parameters, then installs their write listeners.
    void onStart();

    bool isConnected() const { return m_isConnected; }
    bool isConnecting() const { return m_isConnecting; }
    bool isScanning() const { return m_isScanning; }
    ConnectionType connectionType() const { return m_connectionType; }
    // Text form of the type for QML, "none" when there is no link.
    QString connectionTypeName() const;
    // Empty while no device is set, so test it before use. The reference follows later changes;
    // copy the value to keep it.
    const std::optional<QBluetoothDeviceInfo> &connectedDevice() const { return m_connectedDevice; }
    // Tests for a device before reading it, as dereferencing an empty optional is undefined;
    // without a device the id is an empty string.
    QString connectedDeviceId() const { return m_connectedDevice ? deviceId(*m_connectedDevice) : QString(); }
    // Only devices that reported a name are entered here, whereas scanResults() holds the nameless
    // ones too.
    const sv::ObservableList<QBluetoothDeviceInfo> &devices() const { return m_devices; }
    const sv::ObservableList<BleScanResult> &scanResults() const { return m_scanResults; }
    QVariantList scanResultsVariant() const;
    QString tcpHost() const { return m_tcpHost; }
    QString tcpPort() const { return m_tcpPort; }
    QString udpHost() const { return m_udpHost; }
    QString udpPort() const { return m_udpPort; }
    QString serialPort() const { return m_serialPort; }
    int serialBaudRate() const { return m_serialBaudRate; }

    // The status setters down to setConnectedDevice() are neither property writers nor invokable,
    // so QML can watch the link status but not change it.
    void setIsConnected(bool v);
    void setIsConnecting(bool v);
    void setIsScanning(bool v);
    void setConnectionType(ConnectionType v);
    // Pass std::nullopt to clear the device. The signal is sent only when the id changes.
    void setConnectedDevice(const std::optional<QBluetoothDeviceInfo> &device);
    // The parameter setters serve as property writers as well. Once onStart() has run, a change
    // made through them is saved by way of its signal.
    void setTcpHost(const QString &v);
    void setTcpPort(const QString &v);
    void setUdpHost(const QString &v);
    void setUdpPort(const QString &v);
    void setSerialPort(const QString &v);
    void setSerialBaudRate(int v);

    // isConnected, isConnecting, connectionType, connectedDevice back to idle, in that order.
    void reset();
    void clearScanResults();
    void updateScanResult(const BleScanResult &result);
    // Also usable on its own, for a device that is not in the scan results. It sends no signal, so
    // a view that shows the value has to ask again.
    void updateDeviceRssi(const QBluetoothDeviceInfo &device, int rssi);
    // The form for QML, which has the id from scanResults. After a reading of -60 it returns -60;
    // for an unknown id, or after clearScanResults(), it returns -100.
    Q_INVOKABLE int getDeviceRssi(const QString &id) const { return m_deviceRssi.value(id, -100); }
    // Derives the id in the same way as updateDeviceRssi(), so both reach the same entry of the
    // table.
    int getDeviceRssi(const QBluetoothDeviceInfo &device) const { return getDeviceRssi(deviceId(device)); }

    // The stable id of a device: its address, or its platform id where addresses are hidden.
    static QString deviceId(const QBluetoothDeviceInfo &device);

signals:
    void isConnectedChanged();
    void isConnectingChanged();
    void isScanningChanged();
    void connectionTypeChanged();
    // Emitted by setConnectedDevice() itself, after the new device is in place.
    void connectedDeviceChanged();
    // Comes from the notifier of m_scanResults; changes to m_devices have no signal in this class.
    void scanResultsChanged();
    void tcpHostChanged();
    void tcpPortChanged();
    void udpHostChanged();
    void udpPortChanged();
    void serialPortChanged();
    void serialBaudRateChanged();

private:
    sv::Observable<bool> m_isConnected{false};
    sv::Observable<bool> m_isConnecting{false};
    sv::Observable<bool> m_isScanning{false};
    sv::Observable<ConnectionType> m_connectionType{ConnectionType::none};
    // A plain optional, not an Observable, because a change is judged by the device id and
    // announced by hand in setConnectedDevice().
    std::optional<QBluetoothDeviceInfo> m_connectedDevice;
    sv::ObservableList<QBluetoothDeviceInfo> m_devices;
    sv::ObservableList<BleScanResult> m_scanResults;
    // The texts start empty and receive their stored or default values in onStart().
    sv::Observable<QString> m_tcpHost{QString()};
    sv::Observable<QString> m_tcpPort{QString()};
    sv::Observable<QString> m_udpHost{QString()};
    sv::Observable<QString> m_udpPort{QString()};
    sv::Observable<QString> m_serialPort{QString()};
    // onStart() repeats this number as the default for a missing key, so change both together.
    sv::Observable<int> m_serialBaudRate{115200};
    // Keyed by the text from deviceId(). It keeps the latest reading per device and is emptied by
    // clearScanResults(), but not by reset().
    QHash<QString, int> m_deviceRssi;
};
