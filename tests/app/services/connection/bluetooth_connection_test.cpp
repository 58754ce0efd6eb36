// The Bluetooth LE transport against a scripted peer (this machine has no Bluetooth), on the
// manual clock; and once against QtBluetooth itself, which must fail cleanly without an adapter.
#include "services/connection/bluetooth_connection.h"
#include "services/connection/bluetooth_utils.h"

#include "fake_ble_link.h"
#include "support/log_capture.h"
#include "test_util.h"
#include "translations/app_translations.h"

#include "reactive/scheduler.h"

#include <QBluetoothAddress>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using Props = QLowEnergyCharacteristic;

const QBluetoothDeviceInfo kDevice(QBluetoothAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), QStringLiteral("SkyBridge"),
                                   0);

BleService service(quint16 uuid, QList<BleCharacteristic> characteristics) {
    return {QBluetoothUuid(uuid), std::move(characteristics)};
}

// Reduces characteristics to their ids, so one comparison checks both which were found and in what
// order.
QList<int> ids(const QList<BleCharacteristic> &characteristics) {
    QList<int> result;
    for (const BleCharacteristic &c : characteristics)
        result.append(c.id);
    return result;
}

class BluetoothConnectionTest : public ::testing::Test {
protected:
    // A typical serial bridge: one notifying and one write-without-response characteristic.
    void useBridge() {
        fake->services = {service(
            0xFFE0, {bleCharacteristic(1, Props::Notify | Props::Read), bleCharacteristic(2, Props::WriteNoResponse)})};
    }
    // Opens the fixture's link and runs what is due on the clock. The future may still be
    // unfinished on return, as when the peer holds back its discovery answer.
    QFuture<bool> connect() {
        QFuture<bool> opened = link->connect();
        clock.clock.runDue();
        return opened;
    }
    // The assertions return from this helper only. After a failed open the calling test still goes
    // on, so its later failures may just follow from this one.
    void connectBridge() {
        useBridge();
        const QFuture<bool> opened = connect();
        ASSERT_TRUE(opened.isFinished());
        ASSERT_TRUE(opened.result());
        clock.clock.advance(1000); // well past the write spacing
    }
    std::vector<int64_t> writeTimes() const {
        std::vector<int64_t> times;
        for (const auto &w : fake->writes)
            times.push_back(w.atMs);
        return times;
    }

    // Declared before the link, so the manual clock is in place when the link is built and is
    // still there when the link is destroyed.
    sv::ScopedManualClock clock;
    testsupport::LogCapture log;
    // The raw pointer is kept to script the peer and read its records. It is valid only as long as
    // the link lives.
    FakeBleLink *fake = new FakeBleLink; // owned by the link
    std::unique_ptr<BluetoothConnection> link = std::make_unique<BluetoothConnection>(kDevice, fake);
    Probe probe{*link};
};

TEST_F(BluetoothConnectionTest, SendsOnTheFirstWriteWithoutResponseCharacteristicElseTheFirstWritable) {
    // The expected ids follow discovery order; chosen is the one that sendData must write to.
    struct Case {
        const char *name;
        QList<BleService> services;
        QList<int> writable;
        int chosen;
        bool withResponse;
    };
    // The first characteristic that takes writes without response wins, wherever it stands; only
    // if there is none is the first writable one used. In the last case 2 is found before 4 but
    // needs a response, so 4 is chosen. A characteristic that offers both kinds, as in the third
    // case, is written without response.
    const QList<Case> cases = {
        {"write first, write-without-response second",
         {service(0xFFE0, {bleCharacteristic(1, Props::Write), bleCharacteristic(2, Props::WriteNoResponse)})},
         {1, 2},
         2,
         false},
        {"only write", {service(0xFFE0, {bleCharacteristic(1, Props::Write | Props::Notify)})}, {1}, 1, true},
        {"two writable, both kinds",
         {service(0xFFE0, {bleCharacteristic(1, Props::Write | Props::WriteNoResponse),
                           bleCharacteristic(2, Props::WriteNoResponse)})},
         {1, 2},
         1,
         false},
        {"across services, in discovery order",
         {service(0x180A, {bleCharacteristic(1, Props::Read), bleCharacteristic(2, Props::Write)}),
          service(0xFFE0, {bleCharacteristic(3, Props::Notify), bleCharacteristic(4, Props::WriteNoResponse)})},
         {2, 4},
         4,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *peer = new FakeBleLink;
        peer->services = c.services;
        BluetoothConnection ble(kDevice, peer);
        const QFuture<bool> opened = ble.connect();
        // The fake peer answers within connect(), so the open is finished before the clock moves.
        ASSERT_TRUE(opened.isFinished() && opened.result());
        EXPECT_EQ(ids(ble.writableCharacteristics()), c.writable);
        ASSERT_TRUE(ble.writeCharacteristic());
        EXPECT_EQ(ble.writeCharacteristic()->id, c.chosen);

        // Moves past the write spacing, so the frame goes out inside sendData and can be checked
        // on the next line.
        clock.clock.advance(1000);
        ble.sendData("frame");
        ASSERT_EQ(peer->writes.size(), 1u);
        EXPECT_EQ(peer->writes[0].characteristicId, c.chosen);
        EXPECT_EQ(peer->writes[0].withResponse, c.withResponse);
    }
}

TEST_F(BluetoothConnectionTest, EveryNotifyingCharacteristicIsSubscribedAndDelivered) {
    fake->services = {
        service(0xFFE0, {bleCharacteristic(1, Props::Notify), bleCharacteristic(2, Props::WriteNoResponse)}),
        service(0xFFF0, {bleCharacteristic(3, Props::Indicate), bleCharacteristic(4, Props::Read)})};
    ASSERT_TRUE(connect().result());
    // Indicate counts as notifying just like Notify, so 3 is subscribed along with 1, while the
    // read-only 4 is not.
    EXPECT_EQ(fake->notificationsEnabled, (QList<int>{1, 3}));
    EXPECT_EQ(ids(link->notifyCharacteristics()), (QList<int>{1, 3}));

    fake->notify(3, "from indicate");
    fake->notify(1, "from notify");
    fake->notify(4, "not subscribed");
    fake->notify(1, QByteArray());
    // Blocks come in order of arrival, whichever characteristic sent them. The empty value is
    // delivered too, and the value from 4 is dropped.
    EXPECT_EQ(probe.blocks, (QList<QByteArray>{"from indicate", "from notify", QByteArray()}));

    // A receiver that throws costs nothing: no log, the link stays up, the next block arrives.
    link->setOnDataReceived([this](const QByteArray &block) {
        probe.blocks.append(block);
        throw std::runtime_error("bad frame");
    });
    fake->notify(1, "a");
    fake->notify(3, "b");
    // mid(3) skips the three blocks recorded before the receiver was replaced. "b" arriving after
    // "a" had thrown shows that the exception did not end delivery.
    EXPECT_EQ(probe.blocks.mid(3), (QList<QByteArray>{"a", "b"}));
    EXPECT_TRUE(link->isConnected());
    EXPECT_FALSE(hasLog(log, QStringLiteral("数据解析错误")));
}

TEST_F(BluetoothConnectionTest, OneWritableOrOneNotifyingCharacteristicIsEnough) {
    // A write-only peer can still be sent to and a notify-only peer can still be listened to, so
    // either one makes the open succeed.
    for (const auto properties : {Props::PropertyTypes(Props::Write), Props::PropertyTypes(Props::Notify)}) {
        auto *peer = new FakeBleLink;
        peer->services = {service(0xFFE0, {bleCharacteristic(1, properties)})};
        BluetoothConnection ble(kDevice, peer);
        EXPECT_TRUE(ble.connect().result());
        EXPECT_TRUE(ble.isConnected());
    }
}

TEST_F(BluetoothConnectionTest, APeerWithNothingUsableIsDisconnectedAndTheOpenFails) {
    fake->services = {service(0x180A, {bleCharacteristic(1, Props::Read), bleCharacteristic(2, Props::Read)})};
    const QFuture<bool> opened = connect();
    ASSERT_TRUE(opened.isFinished());
    EXPECT_FALSE(opened.result());
    // The device was already connected when its services turned out to be unusable, so the
    // transport has to drop it itself, and does so once.
    EXPECT_EQ(fake->disconnectCalls, 1);
    EXPECT_FALSE(link->isConnected());
    EXPECT_TRUE(link->writableCharacteristics().isEmpty());
    EXPECT_TRUE(hasLog(log, QStringLiteral("蓝牙连接失败: ") +
                                AppTranslations::tr(QStringLiteral("bluetooth.no_valid_service"))));
    // The device reported itself connected while the services were being looked at.
    EXPECT_EQ(probe.states, (QList<bool>{true, false}));
}

// Each row breaks the open at another stage: connecting, waiting, discovery or subscribing.
// Whatever the stage, the device is disconnected exactly once and the transport ends up not
// connected.
TEST_F(BluetoothConnectionTest, EveryFailedOpenDisconnectsTheDevice) {
    struct Case {
        const char *name;
        // Applied to the peer before connect(), since the fake may answer within that call.
        std::function<void(FakeBleLink &)> script;
        // Null where the open ends inside connect(). Where it is set, the open must still be
        // pending beforehand, and this step moves the clock until it fails.
        std::function<void(sv::ManualScheduler &)> meanwhile;
        QString log;
        QString callerError; // empty: a plain false result
    };
    const QList<Case> cases = {
        {"connect refused",
         [](FakeBleLink &p) { p.connectError = QStringLiteral("br-connection-refused"); },
         nullptr,
         QStringLiteral("蓝牙连接失败: br-connection-refused"),
         {}},
        {"no answer within 10 s",
         [](FakeBleLink &p) { p.holdConnect = true; },
         [](sv::ManualScheduler &c) {
             // The two steps add up to exactly connectTimeoutMs, so the open has to fail on that
             // millisecond and not later.
             c.advance(BluetoothConnection::connectTimeoutMs - 1);
             c.advance(1);
         },
         QStringLiteral("蓝牙连接失败: 连接超时"),
         {}},
        {"discovery fails",
         [](FakeBleLink &p) { p.discoveryError = QStringLiteral("GATT discovery failed"); },
         nullptr,
         QStringLiteral("蓝牙连接失败: GATT discovery failed"),
         {}},
        {"notification refused",
         [](FakeBleLink &p) { p.notifyErrors.insert(1, QStringLiteral("GATT descriptor write failed")); },
         nullptr,
         QStringLiteral("蓝牙连接失败: GATT descriptor write failed"),
         {}},
        {"and the disconnect fails too",
         [](FakeBleLink &p) {
             // With two failures, the log keeps the connect error, which is the cause, while the
             // caller's future carries the disconnect error.
             p.connectError = QStringLiteral("br-connection-refused");
             p.disconnectError = QStringLiteral("Not connected");
         },
         nullptr, QStringLiteral("蓝牙连接失败: br-connection-refused"), QStringLiteral("Not connected")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one log, and some share the same message, so an earlier row's record
        // could otherwise satisfy this one.
        log.records.clear();
        auto *peer = new FakeBleLink;
        // Characteristic 1 notifies, so it is the one whose subscription the "notification
        // refused" row makes fail.
        peer->services = {service(0xFFE0, {bleCharacteristic(1, Props::Notify), bleCharacteristic(2, Props::Write)})};
        c.script(*peer);
        BluetoothConnection ble(kDevice, peer);
        const QFuture<bool> opened = ble.connect();
        if (c.meanwhile) {
            EXPECT_FALSE(opened.isFinished());
            c.meanwhile(clock.clock);
        }
        ASSERT_TRUE(opened.isFinished());
        EXPECT_EQ(futureErrorText(opened), c.callerError);
        // result() rethrows the error of a failed future, so it is read only where a plain false
        // is expected.
        if (c.callerError.isEmpty())
            EXPECT_FALSE(opened.result());
        EXPECT_EQ(peer->disconnectCalls, 1);
        EXPECT_FALSE(ble.isConnected());
        EXPECT_TRUE(hasLog(log, c.log)) << log.records.join('\n').toStdString();
        if (peer->pendingConnect) // a late answer of the timed-out connect changes nothing
            std::exchange(peer->pendingConnect, nullptr)(QString());
        EXPECT_FALSE(ble.isConnected());
    }
}

TEST_F(BluetoothConnectionTest, WritesStartTenMillisecondsAfterThePreviousWriteCompleted) {
    connectBridge();
    // Keeps each write open until completeWrite(), so the time of completion can be set apart from
    // the time of the start.
    fake->holdWrites = true;
    link->sendData("first");
    ASSERT_EQ(fake->writes.size(), 1u);
    clock.clock.advance(25); // the write takes 25 ms to complete
    fake->completeWrite();
    // The spacing is counted from here and not from the start of the write. Counted from the
    // start, the 25 ms spent on the write would already have used it up and "second" would go out
    // at once.
    const int64_t completed = clock.clock.nowMs();

    clock.clock.advance(3);
    // Sent 3 ms after completion, so it must wait. After 6 ms more, at 9 ms, it is still held
    // back; the last millisecond brings it to 10 and it goes out.
    link->sendData("second");
    EXPECT_EQ(fake->writes.size(), 1u);
    clock.clock.advance(6);
    EXPECT_EQ(fake->writes.size(), 1u);
    clock.clock.advance(1);
    ASSERT_EQ(fake->writes.size(), 2u);
    EXPECT_EQ(fake->writes[1].atMs, completed + BluetoothConnection::writeSpacingMs);
    // Ends the second write; otherwise "third" would be waiting behind it and the idle case could
    // not be seen.
    fake->completeWrite();

    // Long after the last write, a send goes out at once.
    clock.clock.advance(500);
    link->sendData("third");
    ASSERT_EQ(fake->writes.size(), 3u);
    EXPECT_EQ(fake->writes[2].atMs, clock.clock.nowMs());
}

TEST_F(BluetoothConnectionTest, FramesLongerThanTheWriteSizeGoOutInSpacedChunksInOrder) {
    connectBridge();
    const int64_t start = clock.clock.nowMs();
    QByteArray first(45, '\0');
    // Each byte holds its own index, so a chunk that is repeated, left out or out of place changes
    // the compared values.
    for (int i = 0; i < first.size(); ++i)
        first[i] = char(i);
    const QByteArray second("next frame");
    const QFuture<void> firstSent = link->sendData(first);
    // The second frame must queue behind all chunks of the first. If it slipped in between them,
    // the peer would receive the two frames mixed together.
    const QFuture<void> secondSent = link->sendData(second); // issued without waiting for the first
    EXPECT_FALSE(firstSent.isFinished());
    clock.clock.advance(100);

    ASSERT_EQ(fake->writes.size(), 4u);
    EXPECT_EQ(fake->writes[0].value, first.mid(0, 20));
    EXPECT_EQ(fake->writes[1].value, first.mid(20, 20));
    // The remainder: 45 bytes split as 20 + 20 + 5.
    EXPECT_EQ(fake->writes[2].value, first.mid(40));
    EXPECT_EQ(fake->writes[3].value, second);
    // The spacing also holds between chunks and between frames. The first chunk goes out at once,
    // and the others follow at 10, 20 and 30 ms.
    EXPECT_EQ(writeTimes(), (std::vector<int64_t>{start, start + 10, start + 20, start + 30}));
    EXPECT_TRUE(firstSent.isFinished());
    EXPECT_TRUE(secondSent.isFinished());
    EXPECT_EQ(futureErrorText(firstSent), QString());

    // A larger negotiated payload carries the frame in fewer writes.
    fake->writes.clear();
    // Changed while the link is open, so the transport has to use the current write size when it
    // cuts a frame: 300 bytes become 244 + 56.
    fake->size = 244;
    link->sendData(QByteArray(300, 'x'));
    clock.clock.advance(100);
    ASSERT_EQ(fake->writes.size(), 2u);
    EXPECT_EQ(fake->writes[0].value.size(), 244);
    EXPECT_EQ(fake->writes[1].value.size(), 56);
}

TEST_F(BluetoothConnectionTest, WriteErrorsAreMappedAndALostLinkIsClosedFirst) {
    struct Case {
        QString platformError;
        bool disconnects;
        QString callerError;
    };
    const QString notSupported = AppTranslations::tr(QStringLiteral("bluetooth.write_not_supported"));
    // The first three texts mean the link is gone, so the transport disconnects and passes the
    // text on unchanged. The unsupported write is replaced by a translated message, and the
    // timeout passes through as it is; both leave the link up.
    const QList<Case> cases = {
        {QStringLiteral("GATT_ERROR 133"), true, QStringLiteral("GATT_ERROR 133")},
        {QStringLiteral("device disconnected"), true, QStringLiteral("device disconnected")},
        {QStringLiteral("connection lost"), true, QStringLiteral("connection lost")},
        {QStringLiteral("WRITE property is not supported"), false, notSupported},
        {QStringLiteral("Operation timed out"), false, QStringLiteral("Operation timed out")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.platformError.toStdString());
        auto *peer = new FakeBleLink;
        peer->services = {
            service(0xFFE0, {bleCharacteristic(1, Props::Notify), bleCharacteristic(2, Props::WriteNoResponse)})};
        BluetoothConnection ble(kDevice, peer);
        ASSERT_TRUE(ble.connect().result());
        clock.clock.advance(1000);

        // The list holds a single error, so only the first write fails and the later "again" can
        // succeed.
        peer->writeErrors = {c.platformError};
        // Holds the disconnect open, so that the test can look at the sender's future between the
        // start of the disconnect and its end.
        peer->holdDisconnect = true;
        const QFuture<void> sent = ble.sendData("frame");
        if (c.disconnects) {
            // The sender hears of the error only once the link is down.
            EXPECT_EQ(peer->disconnectCalls, 1);
            EXPECT_FALSE(sent.isFinished());
            peer->completeDisconnect();
            EXPECT_FALSE(ble.isConnected());
        } else {
            EXPECT_EQ(peer->disconnectCalls, 0);
            EXPECT_TRUE(ble.isConnected());
        }
        ASSERT_TRUE(sent.isFinished());
        EXPECT_EQ(futureErrorText(sent), c.callerError);
        if (!c.disconnects) { // and the link still sends
            // Moves past the spacing after the failed write, so the next send is not held back.
            clock.clock.advance(100);
            EXPECT_EQ(futureErrorText(ble.sendData("again")), QString());
            EXPECT_EQ(peer->writes.back().value, QByteArray("again"));
        }
    }
}

TEST_F(BluetoothConnectionTest, ADroppedLinkClearsEverythingAndSendsNothing) {
    connectBridge();
    // The drop comes as a state event from the device; the test does not ask for a disconnect.
    fake->setState(false);
    EXPECT_FALSE(link->isConnected());
    EXPECT_FALSE(link->writeCharacteristic());
    EXPECT_TRUE(link->notifyCharacteristics().isEmpty());
    fake->notify(1, "after the drop");
    EXPECT_TRUE(probe.blocks.isEmpty());

    const QFuture<void> sent = link->sendData("frame");
    EXPECT_TRUE(sent.isFinished());
    // Sending on a dropped link is not an error: the future is finished at once without one, and
    // the frame is discarded. Callers must check isConnected() if they need to know.
    EXPECT_EQ(futureErrorText(sent), QString());
    EXPECT_TRUE(fake->writes.empty());
    EXPECT_FALSE(hasLog(log, QStringLiteral("未连接")));
    EXPECT_EQ(fake->connectCalls, 1); // nothing reconnects
}

TEST_F(BluetoothConnectionTest, AClosedTransportIgnoresEverythingItsOldDeviceStillReports) {
    useBridge();
    // Stops the open after the device has connected but before anything is subscribed, which is
    // the moment when closing leaves the most answers outstanding.
    fake->holdDiscovery = true;
    const QFuture<bool> opened = connect();
    EXPECT_TRUE(link->isConnected()); // the device is up while its services are looked at
    EXPECT_EQ(futureErrorText(link->disconnect()), QString());
    ASSERT_TRUE(opened.isFinished());
    // Closing settles the pending open with false, so whoever waits for it is not left hanging.
    EXPECT_FALSE(opened.result());

    // The discovery answer, a state event and a value arrive after the close: none counts.
    std::exchange(fake->pendingDiscovery, nullptr)(fake->services, QString());
    fake->setState(true);
    fake->notify(1, "late");
    // Goes well past the discovery timeout, so a timer still running from the abandoned open would
    // show itself.
    clock.clock.advance(BluetoothConnection::discoveryTimeoutMs * 2);
    EXPECT_FALSE(link->isConnected());
    EXPECT_TRUE(fake->notificationsEnabled.isEmpty());
    EXPECT_TRUE(probe.blocks.isEmpty());
    // Only the first connect and the close are reported; the late state event adds no third entry.
    EXPECT_EQ(probe.states, (QList<bool>{true, false}));
}

TEST_F(BluetoothConnectionTest, DestroyingTheTransportWithAWriteWaitingDropsIt) {
    connectBridge();
    link->sendData("first");
    // "first" has just gone out, so this frame is held by the write spacing and is still waiting
    // when the transport is destroyed.
    const QFuture<void> waiting = link->sendData(QByteArray(60, 'y'));
    probe.blocks.clear();
    // The fake peer is destroyed along with the link, so the fixture's fake pointer must not be
    // used after this.
    link.reset(); // the link goes with it; the pending spacing timer must not fire into it
    clock.clock.advance(1000);
    // The waiting future has to finish even though its frame was dropped, or its caller would wait
    // forever.
    EXPECT_TRUE(waiting.isFinished());
}

TEST(BluetoothUtilsTest, SignalColourBands) {
    const QColor green(0xFF4CAF50), orange(0xFFFF9800), lightOrange(0xFFFFB74D), red(0xFFF44336);
    // Each band is tested on both sides of its edge. The limits belong to the stronger band: -60
    // is still green and -61 is orange.
    const std::pair<int, QColor> cases[] = {{-40, green},       {-60, green},       {-61, orange}, {-70, orange},
                                            {-71, lightOrange}, {-80, lightOrange}, {-81, red},    {-100, red}};
    for (const auto &[rssi, colour] : cases)
        EXPECT_EQ(BluetoothUtils::getSignalColor(rssi), colour) << rssi;
}

// QtBluetooth on this machine has no adapter: the open must end false, promptly, and cleanly.
TEST(BluetoothSystemTest, WithoutAnAdapterTheOpenFailsCleanly) {
    testsupport::LogCapture log;
    BluetoothConnection ble(kDevice);
    const QFuture<bool> opened = ble.connect();
    // No manual clock is installed here, so real time passes; 15 s leaves room for the 10 s
    // connect timeout.
    ASSERT_TRUE(waitFinished(opened, 15000));
    EXPECT_EQ(futureErrorText(opened), QString());
    EXPECT_FALSE(opened.result());
    EXPECT_FALSE(ble.isConnected());
    EXPECT_TRUE(hasLog(log, QStringLiteral("蓝牙连接失败: ")));
}

} // namespace
