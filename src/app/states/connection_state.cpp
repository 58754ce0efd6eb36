/*
 * Tracks the state of the link, the devices found by a scan and the connection parameters that
 * outlast a restart. onStart() loads the parameters and then connects their change signals to
 * store writes, so loading itself stores nothing. Scan results arrive one at a time through
 * updateScanResult(), which keeps one entry per device and records its signal strength. Devices
 * are matched by the text from deviceId(), never by their name. Link status and scan results are
 * not stored.
 */
#include "connection_state.h"

#include "utils/storage_util.h"

#include <QVariantMap>

SV_OBSERVABLE_SETTER(ConnectionState, setIsConnected, m_isConnected, bool, isConnectedChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setIsConnecting, m_isConnecting, bool, isConnectingChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setIsScanning, m_isScanning, bool, isScanningChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setConnectionType, m_connectionType, ConnectionType, connectionTypeChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setTcpHost, m_tcpHost, const QString &, tcpHostChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setTcpPort, m_tcpPort, const QString &, tcpPortChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setUdpHost, m_udpHost, const QString &, udpHostChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setUdpPort, m_udpPort, const QString &, udpPortChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setSerialPort, m_serialPort, const QString &, serialPortChanged)
SV_OBSERVABLE_SETTER(ConnectionState, setSerialBaudRate, m_serialBaudRate, int, serialBaudRateChanged)

ConnectionState::ConnectionState() {
    // Passes the list's own notifier on as scanResultsChanged, which is what makes QML read the
    // scanResults property again.
    connect(m_scanResults.notifier(), &sv::ObservableListSignals::changed, this, &ConnectionState::scanResultsChanged);
}

// Meant to be called once per object, as each call connects another set of listeners. The
// parameters are empty, apart from the baud rate, until it has run.
void ConnectionState::onStart() {
    setTcpHost(StorageUtil::getString(QStringLiteral("connection_tcp_host"), QStringLiteral("192.168.1.1")));
    setTcpPort(StorageUtil::getString(QStringLiteral("connection_tcp_port"), QStringLiteral("14550")));
    setUdpHost(StorageUtil::getString(QStringLiteral("connection_udp_host"), QStringLiteral("192.168.1.1")));
    setUdpPort(StorageUtil::getString(QStringLiteral("connection_udp_port"), QStringLiteral("14550")));
    setSerialPort(StorageUtil::getString(QStringLiteral("connection_serial_port")));
    setSerialBaudRate(StorageUtil::getInt(QStringLiteral("connection_serial_baudrate"), 115200));

    // The signals carry no value, so the listener asks the getter for the current one. The key is
    // held as a pointer, which is fine for the string literals passed below because they last as
    // long as the process.
    auto store = [this](void (ConnectionState::*signal)(), const char *key,
                        QString (ConnectionState::*getter)() const) {
        connect(this, signal, this,
                [this, key, getter] { StorageUtil::setString(QLatin1String(key), (this->*getter)()); });
    };
    store(&ConnectionState::tcpHostChanged, "connection_tcp_host", &ConnectionState::tcpHost);
    store(&ConnectionState::tcpPortChanged, "connection_tcp_port", &ConnectionState::tcpPort);
    store(&ConnectionState::udpHostChanged, "connection_udp_host", &ConnectionState::udpHost);
    store(&ConnectionState::udpPortChanged, "connection_udp_port", &ConnectionState::udpPort);
    store(&ConnectionState::serialPortChanged, "connection_serial_port", &ConnectionState::serialPort);
    // The only numeric parameter, so the text helper above does not fit and the listener is
    // written out.
    connect(this, &ConnectionState::serialBaudRateChanged, this,
            [this] { StorageUtil::setInt(QStringLiteral("connection_serial_baudrate"), m_serialBaudRate); });
}

// These names are what QML compares against, so changing one affects the interface. There is no
// default case, which lets a compiler that checks switches point at a new enumerator; none leaves
// through the final return.
QString ConnectionState::connectionTypeName() const {
    switch (m_connectionType.get()) {
        case ConnectionType::bluetooth: return QStringLiteral("bluetooth");
        case ConnectionType::tcp: return QStringLiteral("tcp");
        case ConnectionType::udp: return QStringLiteral("udp");
        case ConnectionType::serial: return QStringLiteral("serial");
        case ConnectionType::none: break;
    }
    return QStringLiteral("none");
}

void ConnectionState::setConnectedDevice(const std::optional<QBluetoothDeviceInfo> &device) {
    // Two empty values count as the same, and two devices do when their ids match. Going from no
    // device to a device, or back, is a change.
    const bool same = (!device && !m_connectedDevice) ||
                      (device && m_connectedDevice && deviceId(*device) == deviceId(*m_connectedDevice));
    // Assigned even when the id is the same, so newer details of the device are kept without a
    // signal. It comes before the emit, so that handlers already read the new device.
    m_connectedDevice = device;
    if (!same)
        emit connectedDeviceChanged();
}

// Leaves the scan state, the scan results and the stored parameters alone, so a new connection can
// start from the same values.
void ConnectionState::reset() {
    setIsConnected(false);
    setIsConnecting(false);
    setConnectionType(ConnectionType::none);
    setConnectedDevice(std::nullopt);
}

// The three containers describe the same scan and are emptied together. Afterwards getDeviceRssi()
// returns -100 for the devices seen before.
void ConnectionState::clearScanResults() {
    m_devices.clear();
    m_scanResults.clear();
    m_deviceRssi.clear();
}

// Some platforms, such as macOS and iOS, hide the Bluetooth address and report a null one; the
// device UUID then takes its place. Every comparison of devices here goes through this text.
QString ConnectionState::deviceId(const QBluetoothDeviceInfo &device) {
    return device.address().isNull() ? device.deviceUuid().toString() : device.address().toString();
}

void ConnectionState::updateDeviceRssi(const QBluetoothDeviceInfo &device, int rssi) {
    m_deviceRssi.insert(deviceId(device), rssi);
}

void ConnectionState::updateScanResult(const BleScanResult &result) {
    // Recorded before the list changes, so a handler of scanResultsChanged that asks
    // getDeviceRssi() already gets the new strength.
    updateDeviceRssi(result.device, result.rssi);
    const QString id = deviceId(result.device);
    // A device seen before is replaced in its place, so its row does not move. If A and B are
    // listed and A reports again, the order stays A, B and the size stays 2.
    for (int i = 0; i < m_scanResults.size(); ++i) {
        if (deviceId(m_scanResults.at(i).device) == id) {
            m_scanResults.replaceAt(i, result);
            return;
        }
    }
    m_scanResults.append(result);
    // A device without a name stays in the scan results but is not added to m_devices. The loop
    // compares ids so that a device is not entered there twice.
    if (!result.device.name().isEmpty()) {
        for (const auto &d : m_devices)
            if (deviceId(d) == id)
                return;
        m_devices.append(result.device);
    }
}

// Turns each result into a map, because QML reads the entries by the keys "id", "name" and "rssi".
// The id can be handed back to getDeviceRssi(). The list is built anew on each call, in the order
// of first sighting.
QVariantList ConnectionState::scanResultsVariant() const {
    QVariantList list;
    for (const BleScanResult &r : m_scanResults)
        list << QVariantMap{{QStringLiteral("id"), deviceId(r.device)},
                            {QStringLiteral("name"), r.device.name()},
                            {QStringLiteral("rssi"), r.rssi}};
    return list;
}
