/*
 * Backs the connection settings page: it turns the state of the shared connection service into
 * texts, button states and sorted device rows, and turns presses into service calls. Changes in
 * ConnectionState come back as linkChanged and buttonsChanged, on which the page reads the derived
 * getters again, so little link state is copied here. Serial port listings run in the background
 * and carry a generation number, so a late result cannot overwrite a newer one. Serial and
 * Bluetooth connects go through startAttempt, which closes a live link first; their callbacks hold
 * the service rather than the page. Without a service the getters fall back to disconnected
 * values.
 */
#include "connection_settings_state.h"

#include "services/connection/bluetooth_connection.h"
#include "services/connection/bluetooth_utils.h"
#include "services/connection/connection_service.h"
#include "services/connection/serial_utils.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

// The error text of a finished future. A failed future also reports itself cancelled, so its
// exception is looked for first; cancelled without one (its worker went away) counts as failed.
template <typename T>
QString failureOf(QFuture<T> future) {
    // Callers read an empty text as success, so this must be asked before result() is taken from
    // the future.
    if (!future.isCanceled())
        return futureErrorText(future);
    // waitForFinished returns normally when the future was cancelled without an exception; control
    // then falls through to the "cancelled" text at the end.
    try {
        future.waitForFinished(); // rethrows the stored exception
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return QStringLiteral("cancelled");
}

QString connectedTo(const QString &name) {
    return AppTranslations::tr(QStringLiteral("connection.settings.connected")).replace(QStringLiteral("{name}"), name);
}

} // namespace

ConnectionSettingsState::Environment ConnectionSettingsState::defaultEnvironment() {
    return {
        [] { return ConnectionService::to(); },
        [] { return SerialUtils::getSerialPortsInBackground(); },
        [](const QVariantMap &arguments) { return SerialUtils::getPortsDetailsInBackground(arguments); },
        [](const QBluetoothDeviceInfo &device) -> std::unique_ptr<ConnectionInterface> {
            return std::make_unique<BluetoothConnection>(device);
        },
    };
}

ConnectionSettingsState::ConnectionSettingsState(QObject *parent)
    : ConnectionSettingsState(defaultEnvironment(), parent) {}

// An environment without a service is allowed: the address fields stay empty, no link signals are
// connected and the device list is built empty.
ConnectionSettingsState::ConnectionSettingsState(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)) {
    // Has to be set before connectionState() is called below, which reads m_service.
    m_service = m_env.service ? m_env.service() : nullptr;
    if (ConnectionState *state = connectionState()) {
        m_tcpHost = state->tcpHost();
        m_tcpPort = state->tcpPort();
        m_udpHost = state->udpHost();
        m_udpPort = state->udpPort();
        // Both signals are needed for each change: the status texts are notified by linkChanged,
        // while the card buttons and the device rows' enabled state are notified by
        // buttonsChanged, and both derive from the same link state.
        auto linkChange = [this] {
            emit linkChanged();
            emit buttonsChanged();
        };
        connect(state, &ConnectionState::isConnectedChanged, this, linkChange);
        connect(state, &ConnectionState::isConnectingChanged, this, linkChange);
        connect(state, &ConnectionState::isScanningChanged, this, linkChange);
        connect(state, &ConnectionState::connectionTypeChanged, this, linkChange);
        connect(state, &ConnectionState::connectedDeviceChanged, this, linkChange);
        // The list is drawn again when a device is found or the list is emptied; RSSI updates of
        // listed devices alone do not reorder it.
        connect(state->devices().notifier(), &sv::ObservableListSignals::changed, this,
                &ConnectionSettingsState::rebuildDeviceRows);
    }
    // The device rows hold text that is already translated, so they are rebuilt, while the status
    // texts are translated on reading and only need the signal. Button labels are translation keys
    // and do not change with the locale.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, [this] {
        emit linkChanged();
        rebuildDeviceRows();
    });
    // The adapter state is read once on opening; the answer is not used.
    if (m_service)
        (void)m_service->isBluetoothAdapterOn();
    // Devices already known to the service from before are listed at once, without waiting for the
    // next change of the list.
    rebuildDeviceRows();
}

ConnectionSettingsState::~ConnectionSettingsState() = default;

// The page selects by position in this list, so its order is what selectBaudRate(index) and
// selectedBaudRateIndex() agree on. The default rate 115200 sits at index 4.
const QList<int> &ConnectionSettingsState::baudRates() {
    static const QList<int> rates{9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    return rates;
}

// The limits are inclusive and tested from strongest to weakest, so the first match wins: -60
// gives 3, -61 fails the first two tests and gives 2, and -81 gives 0.
int ConnectionSettingsState::signalBars(int rssi) {
    if (rssi >= -50)
        return 4;
    if (rssi >= -60)
        return 3;
    if (rssi >= -70)
        return 2;
    if (rssi >= -80)
        return 1;
    return 0;
}

// m_service is a QPointer and turns null if the service is destroyed, so callers must test the
// result each time instead of keeping it.
ConnectionState *ConnectionSettingsState::connectionState() const {
    return m_service ? &m_service->connectionState() : nullptr;
}

QString ConnectionSettingsState::udpMode() const {
    return m_udpMode == UdpMode::client ? QStringLiteral("client") : QStringLiteral("server");
}

void ConnectionSettingsState::setUdpMode(const QString &mode) {
    // The match is exact and case-sensitive; any text other than "client" selects server mode.
    const UdpMode next = mode == QLatin1String("client") ? UdpMode::client : UdpMode::server;
    if (next == m_udpMode)
        return;
    m_udpMode = next;
    emit udpModeChanged();
}

QVariantList ConnectionSettingsState::baudRatesVariant() const {
    QVariantList list;
    for (int rate : baudRates())
        list << rate;
    return list;
}

// Walks m_availablePorts rather than the label map, because the map is sorted by key and
// selectPort() takes an index into m_availablePorts. A port without a label shows its name.
QVariantList ConnectionSettingsState::portChoices() const {
    QVariantList list;
    for (const QString &name : m_availablePorts)
        list << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("label"), m_portDetails.value(name, name)}};
    return list;
}

bool ConnectionSettingsState::isConnected() const {
    const ConnectionState *s = connectionState();
    return s && s->isConnected();
}

bool ConnectionSettingsState::isConnecting() const {
    const ConnectionState *s = connectionState();
    return s && s->isConnecting();
}

bool ConnectionSettingsState::isScanning() const {
    const ConnectionState *s = connectionState();
    return s && s->isScanning();
}

ConnectionType ConnectionSettingsState::connectionType() const {
    const ConnectionState *s = connectionState();
    return s ? s->connectionType() : ConnectionType::none;
}

QString ConnectionSettingsState::connectionTypeName() const {
    const ConnectionState *s = connectionState();
    return s ? s->connectionTypeName() : QStringLiteral("none");
}

QString ConnectionSettingsState::statusText() const {
    if (!isConnected())
        return AppTranslations::tr(QStringLiteral("connection.settings.disconnected"));
    switch (connectionType()) {
        case ConnectionType::bluetooth: {
            // The device may not be set although the type is Bluetooth; the text is then built
            // with an empty name.
            const auto &device = connectionState()->connectedDevice();
            return connectedTo(device ? device->name() : QString());
        }
        case ConnectionType::tcp: return connectedTo(QStringLiteral("TCP"));
        case ConnectionType::serial: return connectedTo(AppTranslations::tr(QStringLiteral("connection.serial")));
        default: return connectedTo(QStringLiteral("UDP"));
    }
}

// Depends only on the device being set, not on isConnected(), unlike statusText().
QString ConnectionSettingsState::connectedDeviceText() const {
    const ConnectionState *s = connectionState();
    if (!s || !s->connectedDevice())
        return QString();
    return connectedTo(s->connectedDevice()->name());
}

// With a TCP link up this is true for the serial card and false for the TCP card. A connected
// state whose type is still none blocks no card.
bool ConnectionSettingsState::anotherLinkUp(ConnectionType card) const {
    const ConnectionType type = connectionType();
    return isConnected() && type != ConnectionType::none && type != card;
}

// Works out a button in order of precedence: an attempt in progress, then a link of another type,
// then a missing serial port. Each of these returns early with enabled still false, so only a
// button that passes all of them can be pressed.
ConnectionSettingsState::ButtonState ConnectionSettingsState::connectButton(ConnectionType card) const {
    QString connectKey;
    QString disconnectKey;
    switch (card) {
        case ConnectionType::serial:
            connectKey = QStringLiteral("connection.serial.connect");
            disconnectKey = QStringLiteral("connection.serial.disconnect");
            break;
        case ConnectionType::tcp:
            connectKey = QStringLiteral("connection.tcp.connect");
            disconnectKey = QStringLiteral("connection.tcp.disconnect");
            break;
        case ConnectionType::udp:
            connectKey = QStringLiteral("connection.udp.connect");
            disconnectKey = QStringLiteral("connection.udp.disconnect");
            break;
        // Types without a card button, such as Bluetooth, get an empty, disabled state.
        default: return {};
    }
    ButtonState b;
    // The label follows the link type, not isConnected: while a link of the card's own type is
    // being opened the button already reads Disconnect.
    b.disconnect = connectionType() == card;
    b.label = b.disconnect ? disconnectKey : connectKey;
    if (isConnecting()) {
        b.busy = true;
        return b;
    }
    if (anotherLinkUp(card)) {
        b.disconnect = false;
        b.label = connectKey;
        return b;
    }
    // refreshSerialPorts() empties both fields, so the serial button stays disabled until a
    // listing has delivered at least one port.
    if (card == ConnectionType::serial && (m_selectedPort.isEmpty() || m_availablePorts.isEmpty()))
        return b;
    b.enabled = true;
    return b;
}

bool ConnectionSettingsState::deviceRowsEnabled() const {
    // A Bluetooth link does not disable the rows: tapping another device switches to it.
    return !isConnecting() && !anotherLinkUp(ConnectionType::bluetooth);
}

void ConnectionSettingsState::rebuildDeviceRows() {
    std::vector<BluetoothDeviceRow> rows;
    if (const ConnectionState *state = connectionState()) {
        struct Found {
            QBluetoothDeviceInfo device;
            int rssi;
        };
        std::vector<Found> found;
        // Reads each RSSI once, so the sort compares fixed values and the row's number, bars, text
        // and colour all come from the same reading.
        for (const QBluetoothDeviceInfo &d : state->devices())
            found.push_back({d, state->getDeviceRssi(d)});
        // The stable sort keeps devices of equal strength in the order of the service's list:
        // readings of -60, -45, -60 become -45 followed by the two -60 devices in their former
        // order.
        std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.rssi > b.rssi; });
        const QString unknown = AppTranslations::tr(QStringLiteral("connection.bluetooth.unknown_device"));
        const QString signal = AppTranslations::tr(QStringLiteral("connection.bluetooth.signal"));
        for (const Found &f : found) {
            const QString name = f.device.name();
            // The text receives the magnitude only: an RSSI of -67 is inserted as 67, while the
            // row's rssi field keeps the sign.
            rows.push_back({ConnectionState::deviceId(f.device), name.isEmpty() ? unknown : name, f.rssi,
                            signalBars(f.rssi),
                            QString(signal).replace(QStringLiteral("{rssi}"), QString::number(std::abs(f.rssi))),
                            BluetoothUtils::getSignalColor(f.rssi)});
        }
    }
    // Row by row, so the dialog keeps its rows (and their press state) across scan updates.
    sv::syncList(m_deviceRows, rows, [](const BluetoothDeviceRow &row) { return row.deviceId; });
}

void ConnectionSettingsState::setSearchDialogOpen(bool open) {
    if (m_searchDialogOpen == open)
        return;
    m_searchDialogOpen = open;
    emit searchDialogOpenChanged();
}

// ---- serial ports ----

void ConnectionSettingsState::refreshSerialPorts() {
    // Each refresh takes a new number. If a second refresh starts while the first is running, the
    // first returns with 1 while m_listing is 2, and its result is dropped.
    const int generation = ++m_listing;
    m_isRefreshingPorts = true;
    // The old ports are cleared before the worker starts, so no stale port can be selected or
    // connected during the listing.
    m_availablePorts.clear();
    m_portDetails.clear();
    m_selectedPort.clear();
    emit portsChanged();
    emit buttonsChanged();
    QFuture<QStringList> listing;
    // Starting the worker can itself throw. That goes the same way as a failed listing, otherwise
    // isRefreshingPorts would stay set.
    try {
        listing = m_env.listPorts();
    } catch (const std::exception &e) {
        portListingFailed(QString::fromUtf8(e.what()));
        return;
    }
    whenFinished(listing, this,
                 [this, generation](const QFuture<QStringList> &f) { finishPortListing(generation, f); });
}

void ConnectionSettingsState::finishPortListing(int generation, const QFuture<QStringList> &future) {
    if (!m_open || generation != m_listing)
        return; // the page closed, or a newer listing replaced this one
    const QString error = failureOf(future);
    if (!error.isEmpty()) {
        portListingFailed(error);
        return;
    }
    const QStringList ports = future.result();
    m_portDetails.clear();
    // Each name first serves as its own label, which also gives the later labelling the set of
    // keys it may update.
    for (const QString &name : ports)
        m_portDetails.insert(name, name);
    m_availablePorts = ports;
    // value(0) preselects the first port and yields an empty string for an empty list, which means
    // that no port is chosen.
    m_selectedPort = ports.value(0);
    // The refresh counts as finished here, before the labels arrive, so the user can already
    // select and connect by bare name.
    m_isRefreshingPorts = false;
    emit portsChanged();
    emit buttonsChanged();
    if (ports.isEmpty())
        return;
    // The labels come later, from a second worker; a failed labelling leaves the bare names.
    QFuture<QMap<QString, QString>> labelling;
    try {
        labelling = m_env.portDetails({{QStringLiteral("ports"), ports}});
    } catch (const std::exception &) {
        return;
    }
    whenFinished(labelling, this, [this, generation](const QFuture<QMap<QString, QString>> &f) {
        // Checked again because the page may have closed or a new refresh may have started since
        // the labelling began. The failure test comes before result() is read.
        if (!m_open || generation != m_listing || !failureOf(f).isEmpty())
            return;
        const QMap<QString, QString> labels = f.result();
        // Only listed ports take a label; a key the listing did not return is ignored, so the map
        // never grows beyond the ports shown.
        for (auto it = labels.begin(); it != labels.end(); ++it)
            if (m_portDetails.contains(it.key()))
                m_portDetails.insert(it.key(), it.value());
        emit portsChanged();
    });
}

void ConnectionSettingsState::portListingFailed(const QString &error) {
    // An exception from logging or from the toast is caught here so that the code below still ends
    // the refreshing state.
    try {
        LogUtil::d(QStringLiteral("获取串口列表失败: ") + error);
        if (!m_open)
            return;
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("connection.serial.error_ports")));
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("刷新串口时出错: ") + QString::fromUtf8(e.what()));
    }
    // Tested a second time because an exception thrown by the first log call skips the check
    // inside the try block.
    if (!m_open)
        return;
    m_isRefreshingPorts = false;
    emit portsChanged();
    emit buttonsChanged();
}

void ConnectionSettingsState::selectPort(int index) {
    // The range tests must come first, since at() requires a valid index. Choosing the current
    // port again emits nothing.
    if (index < 0 || index >= m_availablePorts.size() || m_availablePorts.at(index) == m_selectedPort)
        return;
    m_selectedPort = m_availablePorts.at(index);
    emit portsChanged();
    emit buttonsChanged();
}

void ConnectionSettingsState::selectBaudRate(int index) {
    // Valid indexes are 0 to 7 for the eight rates; index 3 selects 57600, and index 8 is ignored.
    if (index < 0 || index >= baudRates().size() || baudRates().at(index) == m_selectedBaudRate)
        return;
    m_selectedBaudRate = baudRates().at(index);
    emit selectedBaudRateChanged();
}

// ---- connecting ----
//
// The attempts below continue on the service's loop context, not the page's: closing the page
// while a link is being opened neither stops the attempt nor leaves isConnecting set.

namespace {

// Ends an attempt with the error toast of `key`.
void failAttempt(ConnectionState *state, const QString &key) {
    UiUtil::showErrorSnackBar(AppTranslations::tr(key));
    state->setIsConnecting(false);
}

// Marks an attempt as running, closes a link that is up first, then runs `attempt`. A close that
// fails ends the attempt with the error toast of `errorKey`.
void startAttempt(ConnectionService *service, std::function<void()> attempt, const QString &errorKey) {
    // The caller's `attempt` must clear isConnecting on each of its own outcomes; this function
    // clears it only when closing the old link fails. The flag is raised before the disconnect
    // begins, so the buttons are already locked while the old link goes down.
    ConnectionState *state = &service->connectionState();
    state->setIsConnecting(true);
    // With no link up, `attempt` runs synchronously, before this function returns.
    if (!state->isConnected()) {
        attempt();
        return;
    }
    whenFinished(service->disconnect(), service, [state, attempt, errorKey](const QFuture<void> &f) {
        if (!failureOf(f).isEmpty())
            failAttempt(state, errorKey);
        else
            attempt();
    });
}

} // namespace

void ConnectionSettingsState::connectSerial() {
    if (m_selectedPort.isEmpty()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("connection.serial.no_port_selected")));
        return;
    }
    // The callbacks capture this plain pointer and copies of the values, never `this`, because the
    // page object may be destroyed before they run.
    ConnectionService *service = m_service;
    if (!service)
        return;
    const QString errorKey = QStringLiteral("connection.serial.connect_error");
    // Copied now, so choosing another port or refreshing the list while the old link closes does
    // not change the attempt.
    const QString port = m_selectedPort;
    const int baudRate = m_selectedBaudRate;
    startAttempt(
        service,
        [service, port, baudRate, errorKey] {
            ConnectionState *state = &service->connectionState();
            // connectSerial() of the service takes no arguments, so the port and baud rate have to
            // be stored in the service before it is called.
            service->updateSerialPort(port);
            service->updateSerialBaudRate(baudRate);
            whenFinished(service->connectSerial(), service, [state, errorKey](const QFuture<void> &f) {
                if (!failureOf(f).isEmpty())
                    failAttempt(state, errorKey);
                else
                    state->setIsConnecting(false);
            });
        },
        errorKey);
}

void ConnectionSettingsState::showBluetoothDevices() {
    ConnectionService *service = m_service;
    if (!service)
        return;
    // With the adapter off the user gets a toast, and neither the dialog nor a scan is started.
    if (!service->isBluetoothAdapterOn()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("bluetooth.turn_on")));
        return;
    }
    setSearchDialogOpen(true);
    service->startBluetoothScan(); // not awaited
}

void ConnectionSettingsState::connectBluetoothDevice(const QString &deviceId) {
    ConnectionService *service = m_service;
    if (!service)
        return;
    std::optional<QBluetoothDeviceInfo> device;
    // The id is looked up again in the service's current list. A device that has left it since the
    // row was drawn ends the call silently, before isConnecting is touched.
    for (const QBluetoothDeviceInfo &d : service->connectionState().devices())
        if (ConnectionState::deviceId(d) == deviceId)
            device = d;
    if (!device)
        return;
    const QString errorKey = QStringLiteral("bluetooth.connect_failed");
    // Turns null when the page is destroyed, so the attempt can still finish and just skips
    // closing the dialog.
    QPointer<ConnectionSettingsState> page(this);
    // The factory is copied for the same reason: m_env goes away with the page.
    auto makeTransport = m_env.bluetooth;
    startAttempt(
        service,
        [service, device = *device, page, makeTransport, errorKey] {
            ConnectionState *state = &service->connectionState();
            // A disconnect awaited first ends by clearing isConnecting; this attempt holds it again.
            state->setIsConnecting(true);
            std::unique_ptr<ConnectionInterface> transport;
            // A factory that throws and one that returns null end alike: `transport` stays null
            // and is handled once below.
            try {
                transport = makeTransport(device);
            } catch (const std::exception &) {
            }
            if (!transport) {
                service->setConnection(nullptr);
                failAttempt(state, errorKey);
                return;
            }
            // Taken before the move, which leaves `transport` empty. As a QPointer it also shows
            // later whether the transport has been destroyed in the meantime.
            QPointer<ConnectionInterface> raw = transport.get();
            service->setConnection(std::move(transport));
            // The future has three outcomes: true means connected, false means refused, and an
            // exception or cancellation means failed. Only the last shows a toast, but all of them
            // clear isConnecting.
            whenFinished(raw->connect(), service,
                         [service, state, device, page, raw, errorKey](const QFuture<bool> &f) {
                             const QString error = failureOf(f);
                             // Only the transport still installed may change the link; a replaced one is left alone.
                             const bool current = raw && service->currentConnection() == raw.data();
                             if (error.isEmpty() && f.result()) {
                                 if (current) {
                                     // The device is set before the type, so its name is available
                                     // to the page once the type reads Bluetooth.
                                     state->setConnectedDevice(device);
                                     state->setConnectionType(ConnectionType::bluetooth);
                                 }
                                 // Closes the search dialog if it is still open; never anything beneath it (a
                                 // dialog cancelled during the attempt leaves the page as it is).
                                 if (page)
                                     page->setSearchDialogOpen(false);
                                 state->setIsConnecting(false);
                                 return;
                             }
                             // A transport that did not connect is removed only while it is still
                             // the installed one; otherwise this would drop the connection that
                             // replaced it.
                             if (current)
                                 service->setConnection(nullptr);
                             if (error.isEmpty())
                                 state->setIsConnecting(false); // refused: no toast, the rows are usable again
                             else
                                 failAttempt(state, errorKey);
                         });
        },
        errorKey);
}

// The button state is worked out afresh rather than taken from the page, so a press that arrives
// after the link changed is judged by the current state. An enabled button implies that no attempt
// is running and no other type of link is up.
void ConnectionSettingsState::pressConnectButton(Card card) {
    ConnectionType type = ConnectionType::none;
    switch (card) {
        case SerialCard: type = ConnectionType::serial; break;
        case TcpCard: type = ConnectionType::tcp; break;
        case UdpCard: type = ConnectionType::udp; break;
    }
    const ButtonState b = connectButton(type);
    if (!b.enabled || !m_service)
        return;
    // Disconnect is tested first, since it applies to each card type. Serial goes through this
    // class to pick up the chosen port and rate, while TCP and UDP are started on the service
    // directly, UDP with the mode chosen here.
    if (b.disconnect)
        m_service->disconnect();
    else if (type == ConnectionType::serial)
        connectSerial();
    else if (type == ConnectionType::tcp)
        m_service->connectTcp();
    else
        m_service->connectUdp(m_udpMode);
}

// Decided by the link type alone, without looking at isConnected().
void ConnectionSettingsState::pressBluetoothButton() {
    if (!m_service)
        return;
    if (bluetoothLinked())
        m_service->disconnect();
    else
        showBluetoothDevices();
}

void ConnectionSettingsState::cancelSearch() { setSearchDialogOpen(false); }

// Unlike showBluetoothDevices(), this neither checks the adapter nor changes the dialog.
void ConnectionSettingsState::retryScan() {
    if (m_service)
        m_service->startBluetoothScan();
}

// The four address setters pass the text on unchecked at each edit and leave m_tcpHost and its
// siblings as they were, because those are constant properties that hold only the starting texts.
void ConnectionSettingsState::updateTcpHost(const QString &text) {
    if (m_service)
        m_service->updateTcpHost(text);
}
void ConnectionSettingsState::updateTcpPort(const QString &text) {
    if (m_service)
        m_service->updateTcpPort(text);
}
void ConnectionSettingsState::updateUdpHost(const QString &text) {
    if (m_service)
        m_service->updateUdpHost(text);
}
void ConnectionSettingsState::updateUdpPort(const QString &text) {
    if (m_service)
        m_service->updateUdpPort(text);
}

// Nothing sets m_open back to true, so a closed object stays closed. Connect attempts do not look
// at it and run on.
void ConnectionSettingsState::close() {
    m_open = false;
    ++m_listing; // drops whatever listing is still running
}
