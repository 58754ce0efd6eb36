#pragma once

#include "services/connection/connection_interface.h"
#include "services/connection/udp_connection.h"

#include <QBluetoothDeviceInfo>
#include <QColor>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "reactive/observable_list_model.h"

#include <functional>
#include <memory>
#include <optional>

class ConnectionService;
class ConnectionState;

// The connect button of a transport card as the page draws it.
struct ConnectButtonState {
    Q_GADGET
    Q_PROPERTY(bool busy MEMBER busy CONSTANT)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(bool disconnect MEMBER disconnect CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    bool busy = false;
    bool enabled = false;
    bool disconnect = false; // the Disconnect label (error colours when enabled)
    QString label;           // translation key
};

// One found Bluetooth device in the search dialog.
struct BluetoothDeviceRow {
    Q_GADGET
    Q_PROPERTY(QString deviceId MEMBER deviceId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(int rssi MEMBER rssi CONSTANT)
    Q_PROPERTY(int bars MEMBER bars CONSTANT)
    Q_PROPERTY(QString signalText MEMBER signalText CONSTANT)
    Q_PROPERTY(QColor signalColor MEMBER signalColor CONSTANT)

public:
    QString deviceId;
    QString name;
    int rssi = 0;
    int bars = 0;
    QString signalText;
    QColor signalColor;
    bool operator==(const BluetoothDeviceRow &) const = default;
};

// The state and operations of the connection page. The page creates one when it opens and
// destroys it when it closes; the link itself (ConnectionService, ConnectionState) outlives it, and
// a connect attempt started from the page runs to its end even when the page has closed.
//
// The page reads everything it shows from here: the fields' start texts, the serial port list,
// the state of each card's connect button, the status texts and the sorted Bluetooth rows.
class ConnectionSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    // The four address fields start from these texts (taken when the page opened).
    Q_PROPERTY(QString tcpHost READ tcpHost CONSTANT)
    Q_PROPERTY(QString tcpPort READ tcpPort CONSTANT)
    Q_PROPERTY(QString udpHost READ udpHost CONSTANT)
    Q_PROPERTY(QString udpPort READ udpPort CONSTANT)
    // "server" or "client".
    Q_PROPERTY(QString udpMode READ udpMode WRITE setUdpMode NOTIFY udpModeChanged)
    Q_PROPERTY(QVariantList baudRates READ baudRatesVariant CONSTANT)
    Q_PROPERTY(int selectedBaudRate READ selectedBaudRate NOTIFY selectedBaudRateChanged)
    Q_PROPERTY(int selectedBaudRateIndex READ selectedBaudRateIndex NOTIFY selectedBaudRateChanged)
    // Empty when no port is chosen.
    Q_PROPERTY(QString selectedPort READ selectedPort NOTIFY portsChanged)
    Q_PROPERTY(int selectedPortIndex READ selectedPortIndex NOTIFY portsChanged)
    Q_PROPERTY(QStringList availablePorts READ availablePorts NOTIFY portsChanged)
    // One entry per listed port: {name, label}; the label is the bare name until one is known.
    Q_PROPERTY(QVariantList portChoices READ portChoices NOTIFY portsChanged)
    Q_PROPERTY(bool isRefreshingPorts READ isRefreshingPorts NOTIFY portsChanged)
    Q_PROPERTY(bool searchDialogOpen READ searchDialogOpen NOTIFY searchDialogOpenChanged)

    // The link as the page shows it.
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY linkChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY linkChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY linkChanged)
    Q_PROPERTY(QString connectionType READ connectionTypeName NOTIFY linkChanged)
    // "Connected to <name>" for the status card; "Disconnected" while no link is up.
    Q_PROPERTY(QString statusText READ statusText NOTIFY linkChanged)
    // "Connected to <device>" while a Bluetooth device is set; empty otherwise.
    Q_PROPERTY(QString connectedDeviceText READ connectedDeviceText NOTIFY linkChanged)
    Q_PROPERTY(bool bluetoothLinked READ bluetoothLinked NOTIFY linkChanged)

    // The connect buttons of the serial, TCP and UDP cards.
    Q_PROPERTY(ConnectButtonState serialButton READ serialButton NOTIFY buttonsChanged)
    Q_PROPERTY(ConnectButtonState tcpButton READ tcpButton NOTIFY buttonsChanged)
    Q_PROPERTY(ConnectButtonState udpButton READ udpButton NOTIFY buttonsChanged)
    // Whether the search dialog's rows can be tapped.
    Q_PROPERTY(bool deviceRowsEnabled READ deviceRowsEnabled NOTIFY buttonsChanged)
    // The found devices, strongest last RSSI first (roles: the fields of BluetoothDeviceRow).
    Q_PROPERTY(QAbstractItemModel *deviceRows READ deviceRowModel CONSTANT)

public:
    // The transport cards with a connect button.
    enum Card { SerialCard, TcpCard, UdpCard };
    Q_ENUM(Card)

    // What the page works with. Tests replace parts of it.
    struct Environment {
        std::function<ConnectionService *()> service;
        std::function<QFuture<QStringList>()> listPorts;
        std::function<QFuture<QMap<QString, QString>>(const QVariantMap &arguments)> portDetails;
        std::function<std::unique_ptr<ConnectionInterface>(const QBluetoothDeviceInfo &device)> bluetooth;
    };
    static Environment defaultEnvironment();

    // Opens the page's state: the fields from ConnectionState, baud rate 115200, the adapter state
    // read once. The port listing is started by the page after its first frame.
    explicit ConnectionSettingsState(QObject *parent = nullptr);
    explicit ConnectionSettingsState(Environment environment, QObject *parent = nullptr);
    ~ConnectionSettingsState() override;

    static const QList<int> &baudRates();
    // Signal bars for an RSSI in dBm: at least -50: 4, -60: 3, -70: 2, -80: 1, else 0.
    static int signalBars(int rssi);

    QString tcpHost() const { return m_tcpHost; }
    QString tcpPort() const { return m_tcpPort; }
    QString udpHost() const { return m_udpHost; }
    QString udpPort() const { return m_udpPort; }
    QString udpMode() const;
    UdpMode udpModeValue() const { return m_udpMode; }
    void setUdpMode(const QString &mode);
    QVariantList baudRatesVariant() const;
    int selectedBaudRate() const { return m_selectedBaudRate; }
    int selectedBaudRateIndex() const { return static_cast<int>(baudRates().indexOf(m_selectedBaudRate)); }
    QString selectedPort() const { return m_selectedPort; }
    int selectedPortIndex() const { return static_cast<int>(m_availablePorts.indexOf(m_selectedPort)); }
    QStringList availablePorts() const { return m_availablePorts; }
    QMap<QString, QString> portDetails() const { return m_portDetails; }
    QVariantList portChoices() const;
    bool isRefreshingPorts() const { return m_isRefreshingPorts; }
    bool searchDialogOpen() const { return m_searchDialogOpen; }
    bool isOpen() const { return m_open; }

    bool isConnected() const;
    bool isConnecting() const;
    bool isScanning() const;
    ConnectionType connectionType() const;
    QString connectionTypeName() const;
    QString statusText() const;
    QString connectedDeviceText() const;
    bool bluetoothLinked() const { return connectionType() == ConnectionType::bluetooth; }

    using ButtonState = ConnectButtonState;
    ButtonState connectButton(ConnectionType card) const;
    ButtonState serialButton() const { return connectButton(ConnectionType::serial); }
    ButtonState tcpButton() const { return connectButton(ConnectionType::tcp); }
    ButtonState udpButton() const { return connectButton(ConnectionType::udp); }
    bool deviceRowsEnabled() const;
    const sv::ObservableList<BluetoothDeviceRow> &deviceRows() const { return m_deviceRows; }
    QAbstractItemModel *deviceRowModel() { return &m_deviceRowModel; }

    // Lists the serial ports on a worker, then labels them on another; results that arrive after
    // the page closed are dropped.
    Q_INVOKABLE void refreshSerialPorts();
    // Stores the chosen port and baud rate and opens the serial link.
    Q_INVOKABLE void connectSerial();
    // Checks the adapter, opens the search dialog and starts a scan.
    Q_INVOKABLE void showBluetoothDevices();
    // Opens a Bluetooth LE link to the listed device with this id.
    Q_INVOKABLE void connectBluetoothDevice(const QString &deviceId);

    // The connect button of a card was pressed; ignored while disabled.
    Q_INVOKABLE void pressConnectButton(ConnectionSettingsState::Card card);
    // The Bluetooth card's button: Disconnect while the link is Bluetooth, else Search Devices.
    Q_INVOKABLE void pressBluetoothButton();
    // The search dialog's Cancel (a running scan or connect goes on) and Retry.
    Q_INVOKABLE void cancelSearch();
    Q_INVOKABLE void retryScan();

    // Choices of the serial card; a cleared choice (index -1) is ignored. Nothing is stored.
    Q_INVOKABLE void selectPort(int index);
    Q_INVOKABLE void selectBaudRate(int index);

    // Every edit of an address field.
    Q_INVOKABLE void updateTcpHost(const QString &text);
    Q_INVOKABLE void updateTcpPort(const QString &text);
    Q_INVOKABLE void updateUdpHost(const QString &text);
    Q_INVOKABLE void updateUdpPort(const QString &text);

    // The page has closed: results of work still running are dropped from now on.
    Q_INVOKABLE void close();
    // The route has closed (the registry's hook).
    void onClose() { close(); }

signals:
    void udpModeChanged();
    void selectedBaudRateChanged();
    void portsChanged();
    void searchDialogOpenChanged();
    void linkChanged();
    void buttonsChanged();

private:
    ConnectionState *connectionState() const;
    bool anotherLinkUp(ConnectionType card) const;
    void setSearchDialogOpen(bool open);
    void rebuildDeviceRows();
    void finishPortListing(int generation, const QFuture<QStringList> &future);
    void portListingFailed(const QString &error);

    Environment m_env;
    QPointer<ConnectionService> m_service;
    bool m_open = true;
    int m_listing = 0; // generation of the port listing in progress

    QString m_tcpHost;
    QString m_tcpPort;
    QString m_udpHost;
    QString m_udpPort;
    UdpMode m_udpMode = UdpMode::server;
    int m_selectedBaudRate = 115200;
    QString m_selectedPort;
    QStringList m_availablePorts;
    QMap<QString, QString> m_portDetails;
    bool m_isRefreshingPorts = false;
    bool m_searchDialogOpen = false;
    sv::ObservableList<BluetoothDeviceRow> m_deviceRows;
    sv::ObservableListModel<BluetoothDeviceRow> m_deviceRowModel{m_deviceRows};
};
