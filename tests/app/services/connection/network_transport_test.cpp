// TCP and UDP transports against real peer sockets on 127.0.0.1.
#include "services/connection/tcp_connection.h"
#include "services/connection/udp_connection.h"

#include "support/log_capture.h"
#include "test_util.h"

#include "reactive/scheduler.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);

// Port 0 makes the system choose. The probe socket closes on return, which frees the number for
// the transport but does not reserve it, so bind it soon after.
quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    return probe.localPort();
}

// Returns whatever has arrived once at least size bytes are there, possibly more. On a time-out
// the result is short, and the caller's comparison fails.
QByteArray readAllFrom(QTcpSocket &peer, int size) {
    waitUntil([&] { return peer.bytesAvailable() >= size; });
    return peer.readAll();
}

// --- TCP ------------------------------------------------------------------------------------

class TcpTransportTest : public ::testing::Test {
protected:
    // Port 0 gives each test its own system-chosen port, read back through serverPort().
    void SetUp() override { ASSERT_TRUE(server.listen(kLoopback, 0)); }

    // The returned socket belongs to the server and goes with it, so tests don't delete it. The
    // result is null when nobody connects in time.
    QTcpSocket *acceptPeer() {
        if (!waitUntil([&] { return server.hasPendingConnections(); }))
            return nullptr;
        return server.nextPendingConnection();
    }

    testsupport::LogCapture log;
    QTcpServer server;
};

TEST_F(TcpTransportTest, CarriesBytesBothWaysAndGoesDownWhenThePeerCloses) {
    TcpConnection tcp(QStringLiteral("127.0.0.1"), server.serverPort());
    Probe probe(tcp);

    const QFuture<bool> opened = tcp.connect();
    ASSERT_TRUE(waitFinished(opened));
    ASSERT_TRUE(opened.result());
    EXPECT_TRUE(tcp.isConnected());
    QTcpSocket *peer = acceptPeer();
    ASSERT_NE(peer, nullptr);

    // The explicit length keeps the trailing zero byte, at which a plain C string would end. The
    // wait is on the joined size because TCP may split or merge what was written.
    peer->write(QByteArray("\xFD\x09\x00", 3));
    ASSERT_TRUE(waitUntil([&] { return probe.joined().size() == 3; }));
    EXPECT_EQ(probe.joined(), QByteArray("\xFD\x09\x00", 3));

    const QByteArray frame("\xFE\x21\x00\x01\x02\xFF", 6);
    const QFuture<void> sent = tcp.sendData(frame);
    ASSERT_TRUE(waitFinished(sent));
    EXPECT_EQ(futureErrorText(sent), QString());
    EXPECT_EQ(readAllFrom(*peer, frame.size()), frame);

    // Bytes written just before the close still arrive; then the link is down, with no reconnect.
    peer->write("tail");
    // Qt sends the bytes still buffered before it closes, so "tail" goes out ahead of the end of
    // the stream.
    peer->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return !tcp.isConnected(); }));
    EXPECT_TRUE(probe.joined().endsWith("tail"));
    EXPECT_EQ(probe.states, (QList<bool>{true, false}));
    EXPECT_EQ(countLog(log, QStringLiteral("TCP连接已关闭")), 1);
    EXPECT_FALSE(hasLog(log, QStringLiteral("TCP连接错误")));
    // The first connection was already taken by acceptPeer, so anything pending here would be a
    // reconnect. The wait is meant to run out its 100 ms.
    EXPECT_FALSE(waitUntil([&] { return server.hasPendingConnections(); }, 100));
}

// Every way an open can end without a link: false, the flag never up, nothing late flips it.
TEST_F(TcpTransportTest, OpensThatFailReportFalseAndStayDown) {
    // Listening and then closing yields a port number that nobody serves, so a connect to it is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(kLoopback, 0));
    const quint16 refusedPort = closed.serverPort();
    closed.close();

    struct Case {
        const char *name;
        int port;
        // Runs between connect() and the wait for its result, while the open is still undecided.
        // Rows without such a step leave it null.
        std::function<void(TcpConnection &, sv::ManualScheduler &)> meanwhile;
        // An empty text skips the log check, as for the open that the caller itself closes.
        QString log;
    };
    const std::vector<Case> cases = {
        {"refused", refusedPort, nullptr, QStringLiteral("TCP连接失败：")},
        {"invalid port", 70000, nullptr, QStringLiteral("TCP连接失败：无效的端口: 70000")},
        // The connect time-out is driven by the clock before the socket gets a chance to connect.
        {"timed out", server.serverPort(),
         [](TcpConnection &, sv::ManualScheduler &clock) { clock.advance(TcpConnection::connectTimeoutMs); },
         QStringLiteral("TCP连接失败：连接超时")},
        {"closed while opening", server.serverPort(),
         [](TcpConnection &tcp, sv::ManualScheduler &) { tcp.disconnect(); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clock per case keeps timers of an earlier case from firing in this one. It is
        // declared before the connection, so it also outlives it.
        sv::ScopedManualClock clock;
        log.records.clear();
        TcpConnection tcp(QStringLiteral("127.0.0.1"), c.port);
        Probe probe(tcp);
        const QFuture<bool> opened = tcp.connect();
        if (c.meanwhile)
            c.meanwhile(tcp, clock.clock);
        ASSERT_TRUE(waitFinished(opened));
        EXPECT_FALSE(opened.result());
        waitUntil([] { return false; }, 50); // let late socket events arrive
        EXPECT_FALSE(tcp.isConnected());
        EXPECT_FALSE(probe.states.contains(true));
        if (!c.log.isEmpty())
            EXPECT_TRUE(hasLog(log, c.log)) << log.records.join('\n').toStdString();
        // The timed-out and closed cases may still have reached the listening server. Their
        // sockets are removed so that the next case starts with an empty queue.
        while (server.hasPendingConnections())
            delete server.nextPendingConnection();
    }
}

TEST_F(TcpTransportTest, AClosedTransportHearsNothingFromItsOldPeer) {
    TcpConnection tcp(QStringLiteral("127.0.0.1"), server.serverPort());
    Probe probe(tcp);
    ASSERT_TRUE(waitFinished(tcp.connect()));
    QTcpSocket *peer = acceptPeer();
    ASSERT_NE(peer, nullptr);

    tcp.disconnect();
    EXPECT_FALSE(tcp.isConnected());
    // Waiting for the peer to see the close shows that disconnect() really ended the socket and
    // did not merely lower the flag.
    ASSERT_TRUE(waitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    peer->write("late");
    waitUntil([] { return false; }, 50);
    EXPECT_TRUE(probe.blocks.isEmpty());
    EXPECT_EQ(probe.states, (QList<bool>{true, false}));
    // This message marks a close by the peer, as in the first test; a close from our own side must
    // not log it.
    EXPECT_FALSE(hasLog(log, QStringLiteral("TCP连接已关闭")));

    // Sending on a closed transport is not an error for the sender: the future is finished at once
    // and carries no text, so the log line is the only trace.
    const QFuture<void> sent = tcp.sendData("x");
    EXPECT_TRUE(sent.isFinished());
    EXPECT_EQ(futureErrorText(sent), QString());
    EXPECT_TRUE(hasLog(log, QStringLiteral("未连接，无法发送数据")));
}

// --- UDP ------------------------------------------------------------------------------------

class UdpTransportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.bind(kLoopback, 0)); }

    // Drains the socket on each poll and keeps what it got. The list can be longer than count, or
    // shorter after a time-out, so callers check its size first.
    QList<QNetworkDatagram> peerDatagrams(int count) {
        QList<QNetworkDatagram> got;
        waitUntil([&] {
            while (peer.hasPendingDatagrams())
                got.append(peer.receiveDatagram());
            return got.size() >= count;
        });
        return got;
    }

    testsupport::LogCapture log;
    QUdpSocket peer;
};

TEST_F(UdpTransportTest, ServerModeSendsToHostAndPortUntilTheHostIsHeardThenAnswersItsSender) {
    const quint16 port = freeUdpPort();
    UdpConnection udp(QStringLiteral("127.0.0.1"), port, UdpMode::server);
    Probe probe(udp);
    const QFuture<bool> opened = udp.connect();
    // UDP has no handshake: binding the local port is all an open does here, so the result is
    // ready without running the event loop.
    ASSERT_TRUE(opened.isFinished());
    ASSERT_TRUE(opened.result());
    EXPECT_EQ(udp.localPort(), port);

    // Nothing heard yet: host:port, which is this very socket here, so it comes straight back;
    // that echo of our own does not become the reply address.
    EXPECT_EQ(futureErrorText(udp.sendData("to host:port")), QString());
    ASSERT_TRUE(waitUntil([&] { return probe.blocks.size() == 1; }));
    EXPECT_EQ(probe.blocks.last(), QByteArray("to host:port"));
    EXPECT_EQ(udp.replyPort(), port);

    // The vehicle sends from a port of its own and listens there: replies go to that port.
    peer.writeDatagram("from vehicle", kLoopback, port);
    ASSERT_TRUE(waitUntil([&] { return probe.blocks.size() == 2; }));
    EXPECT_EQ(probe.blocks.last(), QByteArray("from vehicle"));
    // The reply port has now moved from the configured one to the port the datagram came from,
    // which is where the peer socket listens.
    EXPECT_EQ(udp.replyPort(), peer.localPort());
    EXPECT_EQ(futureErrorText(udp.sendData("reply")), QString());
    const QList<QNetworkDatagram> got = peerDatagrams(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().data(), QByteArray("reply"));

    // A stranger (another address) neither reaches the record nor moves the replies.
    QUdpSocket stranger;
    // Not every system lets a socket bind a second loopback address without setup. Where that
    // fails, this part is skipped and the test goes on.
    if (stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0)) {
        stranger.writeDatagram("injected", kLoopback, port);
        ASSERT_TRUE(waitUntil([&] { return hasLog(log, QStringLiteral("丢弃来自非指定主机的UDP数据: 127.0.0.2")); }));
        // The two blocks are the echo and the vehicle's datagram; the stranger's would have been a
        // third.
        EXPECT_EQ(probe.blocks.size(), 2);
        EXPECT_EQ(udp.replyPort(), peer.localPort());
        EXPECT_EQ(udp.replyAddress(), kLoopback);
    }

    // The port is taken now: a second server on it fails to open.
    UdpConnection second(QStringLiteral("127.0.0.1"), port, UdpMode::server);
    EXPECT_FALSE(second.connect().result());
    EXPECT_FALSE(second.isConnected());
    EXPECT_TRUE(hasLog(log, QStringLiteral("UDP连接失败：")));
}

TEST_F(UdpTransportTest, ClientModeUsesASystemPortAndTalksToHostAndPort) {
    UdpConnection udp(QStringLiteral("127.0.0.1"), peer.localPort(), UdpMode::client);
    Probe probe(udp);
    ASSERT_TRUE(udp.connect().result());
    ASSERT_NE(udp.localPort(), 0);
    EXPECT_NE(udp.localPort(), peer.localPort());

    EXPECT_EQ(futureErrorText(udp.sendData("ping")), QString());
    const QList<QNetworkDatagram> got = peerDatagrams(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().data(), QByteArray("ping"));
    // Sending and receiving share one socket, so a peer that answers the sender's port reaches
    // this connection.
    EXPECT_EQ(got.first().senderPort(), udp.localPort());

    // Replies from the host arrive block by block, an empty datagram included.
    peer.writeDatagram("pong", kLoopback, udp.localPort());
    // Blocks keep datagram boundaries: an empty one counts as a block of its own, which makes
    // three in total, not two.
    peer.writeDatagram(QByteArray(), kLoopback, udp.localPort());
    peer.writeDatagram("again", kLoopback, udp.localPort());
    ASSERT_TRUE(waitUntil([&] { return probe.blocks.size() == 3; }));
    EXPECT_EQ(probe.blocks, (QList<QByteArray>{"pong", QByteArray(), "again"}));
}

TEST_F(UdpTransportTest, DatagramsFromOtherHostsAreDroppedAndEachSenderLoggedOnce) {
    // The configured vehicle lives elsewhere; everything here comes from 127.0.0.1.
    const quint16 port = freeUdpPort();
    // The host is taken from a range reserved for documentation, so no datagram sent on this
    // machine can come from it.
    UdpConnection udp(QStringLiteral("192.0.2.7"), port, UdpMode::server);
    Probe probe(udp);
    ASSERT_TRUE(udp.connect().result());

    QUdpSocket otherStranger;
    ASSERT_TRUE(otherStranger.bind(kLoopback, 0));
    for (int i = 0; i < 3; ++i)
        peer.writeDatagram("injected", kLoopback, port);
    otherStranger.writeDatagram("injected", kLoopback, port);

    const QString dropped = QStringLiteral("丢弃来自非指定主机的UDP数据: ");
    // Four datagrams give two log lines, one for the peer's three and one for the other socket.
    // Both share an address, so senders are told apart by port as well.
    ASSERT_TRUE(waitUntil([&] { return countLog(log, dropped) == 2; }));
    // The log count could still grow after reaching two, so late datagrams get time to show up
    // before it is checked again.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(countLog(log, dropped), 2);
    EXPECT_TRUE(hasLog(log, dropped + QStringLiteral("127.0.0.1:%1").arg(peer.localPort())));
    EXPECT_TRUE(probe.blocks.isEmpty());
    EXPECT_TRUE(udp.isConnected());
}

// The host text is not checked when opening, only when sending. Unlike a send while disconnected,
// each such send returns an error in its future and also logs it, yet the link stays up.
TEST_F(UdpTransportTest, AHostNameConnectsButFailsEverySend) {
    UdpConnection udp(QStringLiteral("localhost"), peer.localPort(), UdpMode::client);
    ASSERT_TRUE(udp.connect().result());
    for (int i = 0; i < 2; ++i) {
        const QFuture<void> sent = udp.sendData("frame");
        ASSERT_TRUE(sent.isFinished());
        EXPECT_EQ(futureErrorText(sent), QStringLiteral("无效的IP地址: localhost"));
    }
    EXPECT_EQ(countLog(log, QStringLiteral("UDP发送数据失败：")), 2);
    EXPECT_TRUE(udp.isConnected());
    waitUntil([] { return false; }, 50);
    // The name would normally resolve to the machine the peer runs on, so silence here shows that
    // it was not looked up and used.
    EXPECT_FALSE(peer.hasPendingDatagrams());

    udp.disconnect();
    EXPECT_FALSE(udp.isConnected());
    EXPECT_EQ(futureErrorText(udp.sendData("frame")), QString());
    EXPECT_TRUE(hasLog(log, QStringLiteral("未连接，无法发送数据")));
}

} // namespace
