// The serial transport against a scripted port (libserialport cannot open a pseudo-terminal, so
// there is no real peer on this machine). The reader runs on its real worker thread; the presence
// check and the write retries run on the manual clock.
#include "services/connection/serial_connection.h"

#include "fake_serial_port.h"
#include "support/log_capture.h"
#include "test_util.h"

#include "reactive/scheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kPort = QStringLiteral("/dev/ttyUSB0");

class SerialConnectionTest : public ::testing::Test {
protected:
    // Two tests also call this between their cases, and the framework calls it once more at the
    // end, so it has to work with no link and with one already closed.
    void TearDown() override {
        // Let every reader worker end before the fakes go.
        if (link)
            waitFinished(link->disconnect());
        // The two remaining owners are the fixture's pointer and the map in the fake API. A higher
        // count means that a link or reader still holds the port.
        waitUntil([&] { return port.use_count() <= 2; });
    }

    SerialConnection &open(int baudRate = 115200, const QString &name = kPort) {
        link = std::make_unique<SerialConnection>(name, baudRate, api);
        // The probe is attached before connect() so that it also records the first change to
        // connected.
        probe = std::make_unique<Probe>(*link);
        opened = link->connect();
        return *link;
    }

    sv::ScopedManualClock clock;
    testsupport::LogCapture log;
    std::shared_ptr<FakeSerialApi> api = std::make_shared<FakeSerialApi>();
    // Its initialiser uses api, so it must stay declared after it.
    std::shared_ptr<FakeSerialPort> port = api->add(kPort);
    std::unique_ptr<SerialConnection> link;
    std::unique_ptr<Probe> probe;
    QFuture<bool> opened;
};

// The fake would hand this port out by name; only the list lacks it. Zero opens therefore show
// that the list is consulted before the port is opened.
TEST_F(SerialConnectionTest, APortMissingFromThePortListIsNotOpened) {
    auto unlisted = api->add(QStringLiteral("/dev/ttyACM3"), {}, {}, /*listed=*/false);
    open(115200, QStringLiteral("/dev/ttyACM3"));
    ASSERT_TRUE(opened.isFinished());
    EXPECT_FALSE(opened.result());
    EXPECT_TRUE(hasLog(log, QStringLiteral("指定的串口不存在: /dev/ttyACM3")));
    EXPECT_EQ(unlisted->openCalls, 0);
    EXPECT_FALSE(link->isConnected());
}

TEST_F(SerialConnectionTest, AFailedOpenIsRetriedOnceAtALowerRateOnlyAbove115200) {
    struct Case {
        int baudRate;
        int failingOpens;
        bool connected;
        int openCalls;
        int configuredRate;
        bool retried;
    };
    // With 460800 and one failing open, the first attempt takes the only error and the second
    // succeeds at 115200, so there are two opens. A configured rate of 0 means that applyConfig
    // was never reached.
    const Case cases[] = {
        {57600, 1, false, 1, 0, false}, {115200, 1, false, 1, 0, false},     {460800, 1, true, 2, 115200, true},
        {460800, 2, false, 2, 0, true}, {460800, 0, true, 1, 460800, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.baudRate << " baud, " << c.failingOpens << " failing opens");
        TearDown();
        log.records.clear();
        // Replaces the map entry of the same name, so counters start at zero and no scripted error
        // is left from the previous case.
        port = api->add(kPort);
        for (int i = 0; i < c.failingOpens; ++i)
            port->openErrors.append(QStringLiteral("Permission denied (13)"));

        open(c.baudRate);
        ASSERT_TRUE(opened.isFinished());
        EXPECT_EQ(opened.result(), c.connected);
        EXPECT_EQ(link->isConnected(), c.connected);
        EXPECT_EQ(port->openCalls, c.openCalls);
        EXPECT_EQ(port->appliedBaud, c.configuredRate);
        EXPECT_EQ(hasLog(log, QStringLiteral("尝试以较低的波特率重新连接...")), c.retried);
        if (c.failingOpens > 0)
            EXPECT_TRUE(hasLog(log, QStringLiteral("无法打开串口设备: Permission denied (13)")));
        if (c.retried && !c.connected)
            EXPECT_TRUE(hasLog(log, QStringLiteral("以较低波特率重新连接失败: Permission denied (13)")));
    }
}

TEST_F(SerialConnectionTest, AConfigurationFailureKeepsTheLinkAndThePresenceCheckReadsTheDevice) {
    port->configError = QStringLiteral("Invalid argument (22)");
    open();
    ASSERT_TRUE(opened.result());
    EXPECT_TRUE(hasLog(log, QStringLiteral("配置串口参数失败: Invalid argument (22)")));
    EXPECT_TRUE(hasLog(log, QStringLiteral("使用默认配置继续...")));

    // Without an applied configuration, every 2 s tick reads it from the device.
    clock.clock.advance(SerialConnection::monitorIntervalMs - 1);
    EXPECT_EQ(port->readConfigCalls, 0);
    clock.clock.advance(1);
    EXPECT_EQ(port->readConfigCalls, 1);
    EXPECT_TRUE(link->isConnected());

    port->readConfigError = QStringLiteral("No such device (19)");
    clock.clock.advance(SerialConnection::monitorIntervalMs);
    EXPECT_TRUE(hasLog(log, QStringLiteral("串口设备已断开: No such device (19)")));
    ASSERT_TRUE(waitUntil([&] { return !link->isConnected(); }));
    EXPECT_EQ(port->closeCalls, 1);
}

TEST_F(SerialConnectionTest, ThePresenceCheckEndsTheLinkOfAPortThatLostItsHandle) {
    open();
    ASSERT_TRUE(opened.result());
    clock.clock.advance(3 * SerialConnection::monitorIntervalMs);
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(port->readConfigCalls, 0); // the configuration applied at connect stands

    // Only isOpen() turns false; reads report no error. The reader thus notices nothing, and the
    // periodic check has to find the loss.
    port->unplug();
    clock.clock.advance(SerialConnection::monitorIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return !link->isConnected(); }));
    EXPECT_EQ(probe->states, (QList<bool>{true, false}));
}

TEST_F(SerialConnectionTest, BlocksReachTheReceiverSeparatelyAndInOrder) {
    open();
    ASSERT_TRUE(opened.result());
    QList<QByteArray> sent;
    for (int i = 0; i < 100; ++i) {
        sent.append(QByteArray("block-") + QByteArray::number(i));
        port->push(sent.last());
    }
    ASSERT_TRUE(waitUntil([&] { return probe->blocks.size() >= sent.size(); }));
    // Comparing lists instead of joined bytes catches merged or split blocks as well as a wrong
    // order. The pushes happen while the reader is already running on its thread.
    EXPECT_EQ(probe->blocks, sent);
}

TEST_F(SerialConnectionTest, APartlyTakenFrameIsCompletedInOrderAsThePortAcceptsIt) {
    open();
    ASSERT_TRUE(opened.result());
    const QByteArray first("0123456789");
    const QByteArray second("abcdef");
    // The first write takes "012", the first retry nothing and the second "3456". After that no
    // limit is left, so the third retry takes "789" and the whole second frame.
    port->writeLimits = {3, 0, 4};

    link->sendData(first);
    EXPECT_EQ(port->written, QByteArray("012"));
    link->sendData(second); // queued behind the rest of the first frame
    EXPECT_EQ(port->written, QByteArray("012"));
    clock.clock.advance(SerialConnection::writeRetryMs); // port takes nothing
    EXPECT_EQ(port->written, QByteArray("012"));
    clock.clock.advance(SerialConnection::writeRetryMs);
    EXPECT_EQ(port->written, QByteArray("0123456"));
    clock.clock.advance(SerialConnection::writeRetryMs);
    EXPECT_EQ(port->written, first + second);
    // Further intervals would show bytes being sent twice if a finished backlog were not cleared.
    clock.clock.advance(10 * SerialConnection::writeRetryMs);
    EXPECT_EQ(port->written, first + second);
    EXPECT_TRUE(link->isConnected());
}

TEST_F(SerialConnectionTest, AStalledPortKeepsABoundedBacklogOfWholeFrames) {
    open();
    ASSERT_TRUE(opened.result());
    // The single limit covers the first write and the stall all later ones, so nothing is taken
    // while the frames pile up.
    port->writeLimits = {0};
    port->stalled = true;
    const QByteArray frame(1024, 'x');
    // 300 frames of 1024 bytes make 307200 bytes, more than the backlog may hold.
    for (int i = 0; i < 300; ++i)
        link->sendData(frame);
    EXPECT_EQ(countLog(log, QStringLiteral("串口发送缓冲已满，丢弃数据")), 1);

    port->stalled = false;
    clock.clock.advance(SerialConnection::writeRetryMs);
    EXPECT_EQ(port->written.size(), SerialConnection::maxPendingWrite);
    // A remainder of 0 means that a frame which no longer fits is dropped whole, never cut, so the
    // receiver does not see half a frame.
    EXPECT_EQ(port->written.size() % frame.size(), 0);
}

TEST_F(SerialConnectionTest, AWriteErrorEndsTheLinkAlsoForTheRestOfAFrame) {
    for (const bool onRetry : {false, true}) {
        SCOPED_TRACE(onRetry ? "while writing the rest" : "on the first write");
        TearDown();
        log.records.clear();
        port = api->add(kPort);
        open();
        ASSERT_TRUE(opened.result());
        // With {2, -1} the port takes "fr" and the retry for "ame" fails; with {-1} the first
        // write fails already.
        port->writeLimits = onRetry ? std::deque<qint64>{2, -1} : std::deque<qint64>{-1};
        const QFuture<void> sent = link->sendData("frame");
        EXPECT_EQ(futureErrorText(sent), QString()); // the sender sees no error
        // Needed for the retry case only; in the other one the write has failed before the clock
        // moves.
        clock.clock.advance(SerialConnection::writeRetryMs);
        EXPECT_TRUE(hasLog(log, QStringLiteral("串口写入数据失败: Input/output error")));
        ASSERT_TRUE(waitUntil([&] { return !link->isConnected(); }));
        EXPECT_EQ(port->closeCalls, 1);
    }
}

TEST_F(SerialConnectionTest, AReadErrorEndsTheLinkAndNothingReopensIt) {
    open();
    ASSERT_TRUE(opened.result());
    port->failReads(QStringLiteral("Input/output error (5)"));
    ASSERT_TRUE(waitUntil([&] { return !link->isConnected(); }));
    EXPECT_TRUE(hasLog(log, QStringLiteral("串口读取错误: Input/output error (5)")));
    EXPECT_EQ(port->closeCalls, 1);

    // Ten check intervals pass, and the open count stays at one.
    clock.clock.advance(10 * SerialConnection::monitorIntervalMs);
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(port->openCalls, 1);
    EXPECT_EQ(probe->states, (QList<bool>{true, false}));

    link->sendData("frame");
    EXPECT_TRUE(hasLog(log, QStringLiteral("未连接，无法发送数据")));
    EXPECT_TRUE(port->written.isEmpty());
}

TEST_F(SerialConnectionTest, AClosedLinkHandsOnNothingItsReaderHadAlreadyRead) {
    open();
    ASSERT_TRUE(opened.result());
    port->push("read before the close");
    // The worker reads the block and posts it; the event loop does not run until after the close.
    for (int i = 0; i < 5000 && port->blocksTaken() == 0; ++i)
        QThread::msleep(1);
    ASSERT_EQ(port->blocksTaken(), 1);
    const QFuture<void> closed = link->disconnect();
    ASSERT_TRUE(waitFinished(closed));
    EXPECT_FALSE(link->isConnected());
    waitUntil([] { return false; }, 50);
    EXPECT_TRUE(probe->blocks.isEmpty());
}

TEST_F(SerialConnectionTest, DestroyingAnOpenLinkStopsItsReader) {
    open();
    ASSERT_TRUE(opened.result());
    EXPECT_GT(port.use_count(), 2); // the link and its reader hold the port
    // The probe refers to the link, so it goes first.
    probe.reset();
    // No disconnect() comes before this: the destructor alone has to make the reader let go of the
    // port, which brings the count back to two.
    link.reset();
    ASSERT_TRUE(waitUntil([&] { return port.use_count() == 2; }));
}

TEST_F(SerialConnectionTest, AReaderThatCannotBeCreatedFailsTheOpenAndClosesThePort) {
    // The port itself opens normally and only creating the waiter fails, so the connection has to
    // undo the open; the single close below checks that.
    port->waiterError = QStringLiteral("out of memory (SP_ERR_MEM)");
    open();
    EXPECT_FALSE(opened.result());
    EXPECT_TRUE(hasLog(log, QStringLiteral("创建串口读取器失败: out of memory (SP_ERR_MEM)")));
    EXPECT_EQ(port->closeCalls, 1);
    EXPECT_FALSE(link->isConnected());
}

} // namespace
