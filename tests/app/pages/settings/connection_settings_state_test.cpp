/*
 * Drives the connection settings page's state object against a harness that stands in for the
 * links, the port listing and the Bluetooth scan. A test sets harness fields, opens the page,
 * acts, lets queued work run with settle() and then reads buttons, toasts, stored values and the
 * link state. Harness switches such as answerAtOnce and portsAtOnce choose between immediate
 * answers and ones the test delivers by hand, which is how in-between states are held still.
 * Settings go to a file in a temporary folder that outlives a single page, so reopening the page
 * shows what was stored.
 */
#include "page_harness.h"

#include "services/connection/bluetooth_utils.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"
#include "utils/ui_util.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using pagetest::PageHarness;
using Button = ConnectionSettingsState::ButtonState;

// Work done in one pass can queue more for the next, so several passes are made. The number is
// fixed, so a test that holds an answer back on purpose does not hang here.
void settle() {
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Owns one harness and at most one page built from it. The page has to go before the harness whose
// environment it was given, and both teardown and freshHarness() keep to that order.
class ConnectionPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the harness is built, so that settings it reads or writes are those of the
        // temporary file.
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        harness = std::make_unique<PageHarness>();
    }
    void TearDown() override {
        page.reset();
        harness.reset();
        // Changed only after the page and the harness are gone, so anything they store while being
        // destroyed still goes to the temporary file.
        StorageUtil::setFilePathOverride(QString());
    }

    // A new surrounding; the page of the old one goes first.
    void freshHarness() {
        page.reset();
        // The new harness is constructed before the assignment destroys the old one, so both exist
        // for a moment. The settings file belongs to the fixture and is not cleared here.
        harness = std::make_unique<PageHarness>();
    }

    // Builds a page on the current harness, so the link state and stored values carry over from an
    // earlier page. The assignment destroys the previous page: a reference returned by an earlier
    // call must not be used after the next one, nor after page.reset().
    ConnectionSettingsState &openPage() {
        page = std::make_unique<ConnectionSettingsState>(harness->environment());
        page->refreshSerialPorts(); // what the page does after its first frame
        // With immediate answers the listing is finished on return; with portsAtOnce off the page
        // comes back still refreshing.
        settle();
        return *page;
    }

    QTemporaryDir dir;
    std::unique_ptr<PageHarness> harness;
    std::unique_ptr<ConnectionSettingsState> page;
    // Collects over the whole test, across every page opened in it, so toast counts are running
    // totals.
    testsupport::UiRecorder ui;
};

// Folds a button into one string so that a table row can state it at a glance: busy, not enabled
// and label "connection.tcp.disconnect" gives "busy disabled connection.tcp.disconnect". An idle
// button gets no busy prefix.
std::string describe(const Button &b) {
    return (b.busy ? "busy " : "") + std::string(b.enabled ? "enabled " : "disabled ") + b.label.toStdString();
}

// The connect buttons of the serial, TCP and UDP cards and the search dialog's rows, for the link
// states the page can see.
TEST_F(ConnectionPageTest, ConnectButtonTable) {
    struct Case {
        const char *name;
        QStringList ports;
        // Runs once the page is open; null where the opened page is already the state to check.
        std::function<void(PageHarness &, ConnectionSettingsState &)> setup;
        const char *serial, *tcp, *udp; // expected describe() of each button
        // Tells whether the search dialog's rows can be tapped: yes with no link or a Bluetooth
        // link, no while another kind is up or being opened.
        bool rowsEnabled;
        bool bluetoothLinked;
    };
    // A link that is up turns its own button into Disconnect and disables the others. Bluetooth
    // has no card among these three, so it disables them all yet leaves the device rows usable.
    const std::vector<Case> cases = {
        {"idle, no ports",
         {},
         nullptr,
         "disabled connection.serial.connect",
         "enabled connection.tcp.connect",
         "enabled connection.udp.connect",
         true,
         false},
        {"idle, a port listed",
         {"/dev/ttyUSB0"},
         nullptr,
         "enabled connection.serial.connect",
         "enabled connection.tcp.connect",
         "enabled connection.udp.connect",
         true,
         false},
        {"TCP link up",
         {"/dev/ttyUSB0"},
         [](PageHarness &h, ConnectionSettingsState &) { h.raiseLink(ConnectionType::tcp); },
         "disabled connection.serial.connect",
         "enabled connection.tcp.disconnect",
         "disabled connection.udp.connect",
         false,
         false},
        {"UDP link up",
         {"/dev/ttyUSB0"},
         [](PageHarness &h, ConnectionSettingsState &) { h.raiseLink(ConnectionType::udp); },
         "disabled connection.serial.connect",
         "disabled connection.tcp.connect",
         "enabled connection.udp.disconnect",
         false,
         false},
        {"Bluetooth link up",
         {"/dev/ttyUSB0"},
         [](PageHarness &h, ConnectionSettingsState &) { h.raiseLink(ConnectionType::bluetooth); },
         "disabled connection.serial.connect",
         "disabled connection.tcp.connect",
         "disabled connection.udp.connect",
         true,
         true},
        {"TCP link being opened",
         {"/dev/ttyUSB0"},
         [](PageHarness &h, ConnectionSettingsState &p) {
             // Holding the answer keeps the attempt open. All three buttons are then busy, and the
             // TCP one already carries its Disconnect label.
             h.answerAtOnce = false;
             p.pressConnectButton(ConnectionSettingsState::TcpCard);
         },
         "busy disabled connection.serial.connect",
         "busy disabled connection.tcp.disconnect",
         "busy disabled connection.udp.connect",
         false,
         false},
        // Refresh while the serial link is up: the list empties and Disconnect is disabled until a
        // port is listed and selected again.
        {"serial link up, ports being listed",
         {"/dev/ttyUSB0"},
         [](PageHarness &h, ConnectionSettingsState &p) {
             // Pressing Connect works here because opening the page has already listed and
             // selected the port.
             p.pressConnectButton(ConnectionSettingsState::SerialCard);
             settle();
             // Switched off only now: the first listing had to succeed for the serial link to come
             // up, and the second has to stay pending.
             h.portsAtOnce = false;
             p.refreshSerialPorts();
         },
         "disabled connection.serial.disconnect",
         "disabled connection.tcp.connect",
         "disabled connection.udp.connect",
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A link raised or a switch changed by the previous row would otherwise leak into this
        // one.
        freshHarness();
        // Has to be set before the page opens, because opening it starts the listing.
        harness->ports = c.ports;
        ConnectionSettingsState &p = openPage();
        if (c.setup)
            c.setup(*harness, p);
        settle();
        EXPECT_EQ(describe(p.connectButton(ConnectionType::serial)), c.serial);
        EXPECT_EQ(describe(p.connectButton(ConnectionType::tcp)), c.tcp);
        EXPECT_EQ(describe(p.connectButton(ConnectionType::udp)), c.udp);
        EXPECT_EQ(p.deviceRowsEnabled(), c.rowsEnabled);
        EXPECT_EQ(p.bluetoothLinked(), c.bluetoothLinked);
        // What QML reads is the same table.
        EXPECT_EQ(p.tcpButton().label, p.connectButton(ConnectionType::tcp).label);
    }
}

TEST_F(ConnectionPageTest, ButtonsDoWhatTheTableSaysAndNothingWhenDisabled) {
    // Set before the page opens, since the page takes its address fields from this state when it
    // is created.
    harness->state.setUdpHost(QStringLiteral("127.0.0.1"));
    harness->state.setUdpPort(QStringLiteral("14551"));
    ConnectionSettingsState &p = openPage();
    p.setUdpMode(QStringLiteral("client"));
    p.pressConnectButton(ConnectionSettingsState::UdpCard);
    settle();
    EXPECT_EQ(harness->lastHost, QStringLiteral("127.0.0.1"));
    // The port is kept as text and reaches the transport as a number.
    EXPECT_EQ(harness->lastPort, 14551);
    EXPECT_EQ(harness->lastUdpMode, UdpMode::client);
    EXPECT_EQ(harness->navigatedBack, 1); // a successful connect closes the page
    // Taken after the first connect, so an unchanged count proves that the two presses below
    // created no transport.
    const int made = harness->transports.size();
    p.pressConnectButton(ConnectionSettingsState::TcpCard);    // disabled: the UDP link is up
    p.pressConnectButton(ConnectionSettingsState::SerialCard); // disabled: no port
    settle();
    EXPECT_EQ(harness->transports.size(), made);
    p.pressConnectButton(ConnectionSettingsState::UdpCard); // now Disconnect
    settle();
    EXPECT_FALSE(harness->state.isConnected());
    EXPECT_EQ(harness->state.connectionType(), ConnectionType::none);
    // Exactly one close is expected, that of the UDP link; the presses on disabled buttons closed
    // nothing.
    EXPECT_EQ(harness->closed, QList<ConnectionType>{ConnectionType::udp});
}

TEST_F(ConnectionPageTest, PortListingSelectsTheFirstPortThenMergesLabels) {
    harness->ports = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM0")};
    // Holds the labels back so that the state between listing and labelling can be checked.
    harness->labelsAtOnce = false;
    // The stored port is second in the list, so selecting the first one cannot be mistaken for
    // restoring it.
    harness->state.setSerialPort(QStringLiteral("/dev/ttyACM0")); // the stored port is not preselected
    ConnectionSettingsState &p = openPage();
    EXPECT_FALSE(p.isRefreshingPorts());
    EXPECT_EQ(p.availablePorts(), harness->ports);
    EXPECT_EQ(p.selectedPort(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(harness->labelArguments.value(QStringLiteral("ports")).toStringList(), harness->ports);
    // Until labels arrive, a port is described by its own name.
    EXPECT_EQ(p.portDetails().value(QStringLiteral("/dev/ttyACM0")), QStringLiteral("/dev/ttyACM0"));
    // The answer names one of the two ports. The other keeps its plain name in the choices below,
    // which shows that labels are merged into the details and do not replace them.
    harness->labelling.complete(
        QMap<QString, QString>{{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyACM0 - Pixhawk")}});
    settle();
    const QVariantList choices = p.portChoices();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(choices[1].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("/dev/ttyACM0 - Pixhawk"));
    // Takes an index into the listed ports, not a port name.
    p.selectPort(1);
    EXPECT_EQ(p.selectedPort(), QStringLiteral("/dev/ttyACM0"));
    p.selectPort(-1); // a cleared choice is ignored
    EXPECT_EQ(p.selectedPort(), QStringLiteral("/dev/ttyACM0"));
}

TEST_F(ConnectionPageTest, ListingResultsAfterThePageClosedAreDropped) {
    harness->ports = {QStringLiteral("/dev/ttyUSB0")};
    // Keeps the listing pending, so the page can be closed while it is still waiting for the
    // result.
    harness->portsAtOnce = false;
    ConnectionSettingsState &p = openPage();
    EXPECT_TRUE(p.isRefreshingPorts());
    EXPECT_EQ(p.connectButton(ConnectionType::serial).enabled, false);
    // Closing leaves the object alive, so it can still be read after the late answer arrives.
    p.close();
    harness->listing.complete(harness->ports);
    settle();
    EXPECT_TRUE(p.availablePorts().isEmpty());
    // Labelling is started with the listed ports as its argument, so an empty map means it was not
    // asked for.
    EXPECT_EQ(harness->labelArguments, QVariantMap()); // no labelling started
    // Labels arriving after the close are dropped as well.
    freshHarness();
    harness->ports = {QStringLiteral("/dev/ttyUSB0")};
    harness->labelsAtOnce = false;
    ConnectionSettingsState &q = openPage();
    // This time the listing is complete and the labels are what is outstanding.
    q.close();
    harness->labelling.complete(QMap<QString, QString>{{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("x")}});
    settle();
    // Still the plain name; the late label "x" was not applied.
    EXPECT_EQ(q.portDetails().value(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    // And a page destroyed while listing does not crash when the worker answers.
    harness->portsAtOnce = false;
    openPage();
    // Destroys the page, not just closes it, so the pending answer has no object left to deliver
    // to.
    page.reset();
    harness->listing.complete({QStringLiteral("/dev/ttyS0")});
    settle();
}

TEST_F(ConnectionPageTest, FailedListingLogsToastsAndEndsRefreshingFailedLabellingKeepsNames) {
    testsupport::LogCapture log;
    harness->portsAtOnce = false;
    ConnectionSettingsState &p = openPage();
    // Opening has already returned with the listing pending; the failure is delivered to that same
    // request.
    harness->listing.fail(TransportError(QStringLiteral("no access")));
    settle();
    EXPECT_FALSE(p.isRefreshingPorts());
    EXPECT_TRUE(log.records.contains(QStringLiteral("获取串口列表失败: no access")))
        << log.records.join('|').toStdString();
    // Each recorded line joins the toast's kind and its message.
    EXPECT_EQ(ui.lines(), QStringList{QStringLiteral("error: Failed to get serial ports list")});

    harness->portsAtOnce = true;
    harness->ports = {QStringLiteral("/dev/ttyUSB0")};
    harness->labelsAtOnce = false;
    // Refreshing again on the same page shows that a failed listing does not block later ones.
    p.refreshSerialPorts();
    harness->labelling.fail(TransportError(QStringLiteral("busy")));
    settle();
    EXPECT_EQ(p.portDetails().value(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    // The one toast is still that of the failed listing above.
    EXPECT_EQ(ui.toasts.size(), 1); // the labelling failure shows nothing
}

TEST_F(ConnectionPageTest, BaudRateStartsAt115200EachOpeningAndIsStoredOnlyOnConnect) {
    // Writes 57600 to the settings file as well, which the check after the selection relies on.
    harness->state.setSerialBaudRate(57600);
    harness->ports = {QStringLiteral("/dev/ttyUSB0")};
    ConnectionSettingsState &p = openPage();
    EXPECT_EQ(p.selectedBaudRate(), 115200);
    // The selection is an index into baudRates(), so the rate is looked up first; passing 921600
    // itself would be taken as a position.
    p.selectBaudRate(static_cast<int>(ConnectionSettingsState::baudRates().indexOf(921600)));
    EXPECT_EQ(StorageUtil::getInt(QStringLiteral("connection_serial_baudrate")), 57600); // choosing stores nothing
    // Reopened: 115200 again; Connect stores it with the port.
    ConnectionSettingsState &q = openPage();
    // Neither the stored 57600 nor the 921600 picked on the previous page is taken over.
    EXPECT_EQ(q.selectedBaudRate(), 115200);
    q.pressConnectButton(ConnectionSettingsState::SerialCard);
    settle();
    EXPECT_EQ(StorageUtil::getInt(QStringLiteral("connection_serial_baudrate")), 115200);
    EXPECT_EQ(StorageUtil::getString(QStringLiteral("connection_serial_port")), QStringLiteral("/dev/ttyUSB0"));
    // For a serial link the harness records the port name as the host and the baud rate as the
    // port.
    EXPECT_EQ(harness->lastHost, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(harness->lastPort, 115200);
    EXPECT_TRUE(harness->state.isConnected());
    EXPECT_FALSE(harness->state.isConnecting());
}

TEST_F(ConnectionPageTest, SerialConnectWithoutPortToastsAndOverAnotherLinkDisconnectsFirst) {
    ConnectionSettingsState &p = openPage();
    // Calls the connect step directly, because the button is disabled without a port and pressing
    // it would do nothing.
    p.connectSerial();
    settle();
    EXPECT_EQ(ui.lines(), QStringList{QStringLiteral("error: No port selected")});
    // The missing port is noticed before any transport is created.
    EXPECT_TRUE(harness->transports.isEmpty());

    harness->ports = {QStringLiteral("/dev/ttyUSB0")};
    p.refreshSerialPorts();
    settle();
    // Raised after a port has been listed and selected, so the next call gets past the port check
    // and meets the other link.
    harness->raiseLink(ConnectionType::tcp);
    settle();
    p.connectSerial();
    settle();
    // One close, of the TCP link, and the serial link is up afterwards: the old link is given up
    // and the new one is not cut off with it.
    EXPECT_EQ(harness->closed, QList<ConnectionType>{ConnectionType::tcp});
    EXPECT_EQ(harness->state.connectionType(), ConnectionType::serial);
    EXPECT_TRUE(harness->state.isConnected());
}

TEST_F(ConnectionPageTest, AddressEditsAreStoredAtOnceAndTheNextOpeningStartsFromThem) {
    ConnectionSettingsState &p = openPage();
    // The settings file is new for this test, so these are the defaults.
    EXPECT_EQ(p.tcpHost(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(p.udpPort(), QStringLiteral("14550"));
    // Plays an address being typed piece by piece; each half-finished text is stored as it stands,
    // without waiting for a complete address.
    for (const char *text : {"1", "10", "10.0"}) {
        p.updateTcpHost(QLatin1String(text));
        EXPECT_EQ(StorageUtil::getString(QStringLiteral("connection_tcp_host")), QLatin1String(text));
    }
    p.updateUdpPort(QStringLiteral("abc")); // not validated here
    // The old page is destroyed here, so what the new one shows can come only from the state or
    // the settings file.
    ConnectionSettingsState &q = openPage();
    EXPECT_EQ(q.tcpHost(), QStringLiteral("10.0"));
    EXPECT_EQ(q.udpPort(), QStringLiteral("abc"));
    EXPECT_EQ(q.udpMode(), QStringLiteral("server"));
}

// Checks the status line by link type and language. For Bluetooth it names the device, "Connected
// to Bridge", where the other types name the kind of link.
TEST_F(ConnectionPageTest, StatusTexts) {
    struct Case {
        ConnectionType type;
        const char *locale;
        const char *status;
    };
    const std::vector<Case> cases = {
        // The headline above already says "Disconnected": the line under it says what to do.
        {ConnectionType::none, "en_US", "Choose a connection to reach the vehicle"},
        {ConnectionType::none, "zh_CN", "请选择一种连接方式以连接飞行器"},
        {ConnectionType::tcp, "en_US", "Connected to TCP"},
        {ConnectionType::udp, "en_US", "Connected to UDP"},
        {ConnectionType::serial, "en_US", "Connected to Serial"},
        {ConnectionType::serial, "zh_CN", "已连接到串口"},
        {ConnectionType::bluetooth, "en_US", "Connected to Bridge"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        freshHarness();
        harness->ports = {QStringLiteral("/dev/ttyUSB0")};
        // Set for every row before its page opens, because the rows switch between English and
        // Chinese.
        AppTranslations::instance().setLocale(QLocale(QLatin1String(c.locale)));
        ConnectionSettingsState &p = openPage();
        // Serial is connected through its button, which needs the port listed above; the other
        // types, none included, go through raiseLink().
        if (c.type == ConnectionType::serial)
            p.pressConnectButton(ConnectionSettingsState::SerialCard);
        else
            harness->raiseLink(c.type);
        settle();
        EXPECT_EQ(p.statusText(), QString::fromUtf8(c.status));
        // The separate device text is filled for Bluetooth alone and is empty for the remaining
        // types.
        EXPECT_EQ(p.connectedDeviceText(),
                  c.type == ConnectionType::bluetooth ? QStringLiteral("Connected to Bridge") : QString());
    }
}

TEST_F(ConnectionPageTest, SignalBarsByRssi) {
    // The values sit on both sides of each step: -50 gives 4 bars and -51 gives 3, -60 and -61
    // split 3 from 2, -70 and -71 split 2 from 1, and -81 or weaker gives 0.
    const std::vector<std::pair<int, int>> table = {{-30, 4}, {-50, 4}, {-51, 3}, {-60, 3}, {-61, 2}, {-65, 2},
                                                    {-70, 2}, {-71, 1}, {-80, 1}, {-81, 0}, {-100, 0}};
    for (auto [rssi, bars] : table)
        EXPECT_EQ(ConnectionSettingsState::signalBars(rssi), bars) << rssi;
}

TEST_F(ConnectionPageTest, DeviceRowsAreSortedStrongestFirstWithBarsAndRssiText) {
    ConnectionSettingsState &p = openPage();
    p.showBluetoothDevices();
    // Added weakest first, so the expected order cannot come from the order of arrival.
    harness->addDevice(QStringLiteral("Weak"), 1, -85);
    harness->addDevice(QStringLiteral("Mid"), 2, -65);
    harness->addDevice(QStringLiteral("Strong"), 3, -45);
    // Refers to the page's own list, not to a copy, so the checks further down see later changes
    // through it.
    const auto &rows = p.deviceRows();
    ASSERT_EQ(rows.size(), 3);
    QStringList names;
    for (const BluetoothDeviceRow &r : rows)
        names << r.name;
    EXPECT_EQ(names, (QStringList{"Strong", "Mid", "Weak"}));
    const BluetoothDeviceRow &mid = rows.at(1);
    EXPECT_EQ(mid.bars, 2);
    // The text shows the strength without its minus sign, while the colour is looked up from the
    // signed value.
    EXPECT_EQ(mid.signalText, QStringLiteral("RSSI: 65"));
    EXPECT_EQ(mid.signalColor, BluetoothUtils::getSignalColor(-65));
    EXPECT_EQ(rows.at(2).bars, 0);
    // What the dialog reads: the same rows through the model's roles.
    QAbstractItemModel *model = p.deviceRowModel();
    // The role number is found by its name, the same name a QML delegate would use.
    EXPECT_EQ(model->data(model->index(0, 0), model->roleNames().key("name")).toString(), QStringLiteral("Strong"));
    // An RSSI update of a listed device alone does not reorder the list; the next found device does,
    // and the rows that stay are moved, not rebuilt.
    harness->addDevice(QStringLiteral("Weak"), 1, -40);
    // Weak now has -40, the best value of the three, yet Strong at -45 is still first because no
    // new device has been found.
    EXPECT_EQ(rows.at(0).name, QStringLiteral("Strong"));
    // Attached just before the reordering, so model resets from the earlier filling are not
    // counted.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    harness->addDevice(QStringLiteral("New"), 4, -90);
    // Finding New sorts the list again: Weak -40, Strong -45, Mid -65, New -90.
    EXPECT_EQ(rows.at(0).name, QStringLiteral("Weak"));
    EXPECT_EQ(rows.size(), 4);
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(ConnectionPageTest, SearchDialogNeedsTheAdapterAndRetryScansAgain) {
    harness->scanner->adapterOn = false;
    ConnectionSettingsState &p = openPage();
    p.pressBluetoothButton();
    EXPECT_FALSE(p.searchDialogOpen());
    // The adapter is checked before scanning, so with Bluetooth off not even a scan is started.
    EXPECT_EQ(harness->scanner->scans, 0);
    EXPECT_EQ(ui.lines(), QStringList{QStringLiteral("error: Please turn on Bluetooth")});

    harness->scanner->adapterOn = true;
    p.pressBluetoothButton();
    EXPECT_TRUE(p.searchDialogOpen());
    EXPECT_EQ(harness->scanner->scans, 1);
    EXPECT_TRUE(p.isScanning());
    p.retryScan();
    // Retrying starts a second scan while the dialog stays open, instead of waiting for the first
    // to end.
    EXPECT_EQ(harness->scanner->scans, 2);
    p.cancelSearch();
    EXPECT_FALSE(p.searchDialogOpen());
}

TEST_F(ConnectionPageTest, BluetoothConnectSetsTheDeviceAndClosesOnlyTheDialog) {
    // Holds the transport's answer so that the connecting state can be checked before it ends.
    harness->answerAtOnce = false;
    ConnectionSettingsState &p = openPage();
    p.showBluetoothDevices();
    const QBluetoothDeviceInfo bridge = harness->addDevice(QStringLiteral("Bridge"), 1, -55);
    p.connectBluetoothDevice(ConnectionState::deviceId(bridge));
    EXPECT_TRUE(p.isConnecting());
    EXPECT_FALSE(p.deviceRowsEnabled());
    EXPECT_EQ(harness->state.connectionType(), ConnectionType::bluetooth); // typed while opening
    // The answer is given by hand; up to here the attempt was pending and the rows were locked.
    harness->lastTransport()->answer(true);
    settle();
    EXPECT_FALSE(p.isConnecting());
    EXPECT_FALSE(p.searchDialogOpen());
    ASSERT_TRUE(harness->state.connectedDevice().has_value());
    EXPECT_EQ(harness->state.connectedDevice()->name(), QStringLiteral("Bridge"));
    EXPECT_TRUE(p.bluetoothLinked());
    EXPECT_TRUE(p.deviceRowsEnabled()); // a Bluetooth link keeps the rows usable
    // Unlike a UDP connect, which leaves the page, a Bluetooth connect closes the dialog and
    // stays.
    EXPECT_EQ(harness->navigatedBack, 0);
    EXPECT_TRUE(p.isOpen());
    EXPECT_TRUE(ui.toasts.isEmpty());
}

// The dialog was cancelled while the device was being connected: the success must not close
// anything else (the page beneath stays open), and the attempt still completes.
TEST_F(ConnectionPageTest, SuccessAfterTheDialogWasCancelledLeavesThePageOpen) {
    harness->answerAtOnce = false;
    ConnectionSettingsState &p = openPage();
    p.showBluetoothDevices();
    const QBluetoothDeviceInfo bridge = harness->addDevice(QStringLiteral("Bridge"), 1, -55);
    p.connectBluetoothDevice(ConnectionState::deviceId(bridge));
    // Context object for the connection below: it ends the connection when it is destroyed, so the
    // lambda cannot run after the test.
    QObject counter;
    int dialogChanges = 0;
    // Connected once the dialog is already open, so its opening is not part of the count.
    QObject::connect(&p, &ConnectionSettingsState::searchDialogOpenChanged, &counter, [&] { ++dialogChanges; });
    p.cancelSearch();
    // Delivered after the cancel; a second change signal here would mean that success tried to
    // close the dialog again.
    harness->lastTransport()->answer(true);
    settle();
    EXPECT_EQ(dialogChanges, 1); // only the cancel
    EXPECT_FALSE(p.searchDialogOpen());
    EXPECT_TRUE(p.isOpen());
    EXPECT_EQ(harness->navigatedBack, 0);
    EXPECT_TRUE(harness->state.isConnected());
    EXPECT_EQ(harness->state.connectionType(), ConnectionType::bluetooth);
    EXPECT_FALSE(harness->state.isConnecting());
}

TEST_F(ConnectionPageTest, AttemptFinishesWhenThePageIsGoneBeforeTheAnswer) {
    harness->answerAtOnce = false;
    openPage();
    page->showBluetoothDevices();
    const QBluetoothDeviceInfo bridge = harness->addDevice(QStringLiteral("Bridge"), 1, -55);
    page->connectBluetoothDevice(ConnectionState::deviceId(bridge));
    // The transport and the link state belong to the harness, so the attempt has to finish there
    // without the page that started it.
    page.reset();
    harness->lastTransport()->answer(true);
    settle();
    // The link state outlives the page, so a flag left set would make the next page open as busy.
    EXPECT_FALSE(harness->state.isConnecting());
    EXPECT_TRUE(harness->state.connectedDevice().has_value());
}

TEST_F(ConnectionPageTest, BluetoothFailuresResetTheLinkAndOnlyErrorsToast) {
    harness->answerAtOnce = false;
    ConnectionSettingsState &p = openPage();
    p.showBluetoothDevices();
    const QString id = ConnectionState::deviceId(harness->addDevice(QStringLiteral("Bridge"), 1, -55));
    p.connectBluetoothDevice(id);
    // A plain refusal, not an error: the link is reset and the attempt ends without a toast.
    harness->lastTransport()->answer(false);
    settle();
    EXPECT_TRUE(ui.toasts.isEmpty());
    EXPECT_EQ(harness->service->currentConnection(), nullptr);
    EXPECT_EQ(harness->state.connectionType(), ConnectionType::none);
    EXPECT_FALSE(p.isConnecting());
    EXPECT_TRUE(p.searchDialogOpen()); // the dialog stays for another try

    // The same device can be tapped again because the refusal left the dialog open and ended the
    // attempt.
    p.connectBluetoothDevice(id);
    // An error, unlike the refusal above, is shown to the user; the reset of the link is the same.
    harness->lastTransport()->fail(QStringLiteral("GATT error"));
    settle();
    EXPECT_EQ(ui.lines(), QStringList{QStringLiteral("error: Connection failed, please try again")});
    EXPECT_EQ(harness->service->currentConnection(), nullptr);
    EXPECT_FALSE(p.isConnecting());
}

TEST_F(ConnectionPageTest, TappingAnotherDeviceDisconnectsTheCurrentOneAndStaysBusy) {
    ConnectionSettingsState &p = openPage();
    p.showBluetoothDevices();
    const QString first = ConnectionState::deviceId(harness->addDevice(QStringLiteral("First"), 1, -55));
    const QString second = ConnectionState::deviceId(harness->addDevice(QStringLiteral("Second"), 2, -60));
    // Answers are immediate at this point, so the first device is connected after one settle().
    p.connectBluetoothDevice(first);
    settle();
    ASSERT_TRUE(harness->state.isConnected());
    // A successful connect closes the dialog, so it is opened again and both devices are reported
    // once more.
    p.showBluetoothDevices();
    harness->addDevice(QStringLiteral("First"), 1, -55);
    harness->addDevice(QStringLiteral("Second"), 2, -60);
    EXPECT_TRUE(p.deviceRowsEnabled());
    // Held back from here on, so the second attempt stays pending while the first link is closed.
    harness->answerAtOnce = false;
    p.connectBluetoothDevice(second);
    settle();
    EXPECT_EQ(harness->closed, QList<ConnectionType>{ConnectionType::bluetooth});
    // The awaited disconnect ended by clearing the flag; the new attempt holds it again.
    EXPECT_TRUE(p.isConnecting());
    EXPECT_FALSE(p.deviceRowsEnabled());
    // Answers the transport of the second device, the latest one created.
    harness->lastTransport()->answer(true);
    settle();
    EXPECT_EQ(harness->state.connectedDevice()->name(), QStringLiteral("Second"));
    EXPECT_FALSE(p.isConnecting());
}

} // namespace
