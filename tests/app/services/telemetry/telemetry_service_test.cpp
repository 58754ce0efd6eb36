/*
 * Checks how the telemetry service finds a link's protocol, installs an adapter and passes calls
 * on to it. Detection is a race: incoming blocks go to candidate adapters, one that has reported a
 * battery voltage gains a vote per block, and five votes or a timeout settle it. The winner is
 * then installed on the shared record, its name is stored and its parameters are requested. The
 * first tests mostly use scripted adapters that log their calls, the later ones feed real protocol
 * frames to real adapters. Time moves only through the manual clock, and settings go to a
 * temporary file.
 */
#include "support/fake_adapter.h"
#include "services/telemetry/telemetry_service.h"
#include "support/qt_printers.h"

#include "models/waypoint/waypoint.h"
#include "utils/storage_util.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// A link that keeps every frame handed to it.
LinkSender capture(QList<QByteArray> &frames) {
    // Frames are appended through a reference to the caller's list, so later sends show up there
    // too. Both callbacks always return true, so no send is reported as failed.
    return LinkSender(
        [&frames](const QByteArray &f, QString &) {
            frames << f;
            return true;
        },
        [] { return true; });
}

// A trial adapter that reports a battery voltage once it has seen a block starting with its
// own marker byte ('M', 'C', 'S'), and records what the service asks of it. It carries every
// operation out, or, with realPolicy, what the real adapter of its protocol carries out.
class ScriptedAdapter : public NullAdapter {
public:
    // The call log belongs to the test and is shared by the adapters, keyed by name, so it can
    // still be read after an adapter is gone. The policy flag is copied and stays fixed for the
    // adapter's life.
    ScriptedAdapter(TelemetryWriter &d, QString name, std::map<QString, QStringList> &calls, bool realPolicy)
        : NullAdapter(d, std::move(name)), m_calls(calls), m_realPolicy(realPolicy) {}
    void handleRawData(const QByteArray &bytes) override {
        onCall(QStringLiteral("data"));
        // Names other than mavlink and crsf get the marker S, which covers msp. The block's first
        // byte is compared in upper case, so cV counts for crsf as CV does. The voltage is never
        // cleared again, so after one matching block plain x blocks keep earning votes.
        const char marker = m_name == QLatin1String("mavlink") ? 'M' : m_name == QLatin1String("crsf") ? 'C' : 'S';
        if (!bytes.isEmpty() && QChar(bytes.at(0)).toUpper() == QLatin1Char(marker) && bytes.contains("V"))
            m_voltage = 12.0;
        // The plus signs are the satellite count, written to the record this adapter was built on:
        // a scratch one during detection, the service's own once installed.
        if (bytes.contains("SAT"))
            m_writer.setSatelliteCount(bytes.count('+'));
    }
    void dispose() override { onCall(QStringLiteral("dispose")); }
    bool supports(Operation op) const override { return !m_realPolicy || realAdapterSupports(m_name, op); }
    std::optional<double> batteryVoltage() const override { return m_voltage; }
    void prepareMissionUpload(const std::vector<Waypoint> &w) override {
        onCall(QStringLiteral("prepare %1").arg(w.size()));
    }

protected:
    // The base class reports its operations here too, which is where entries such as
    // requestParameters, upload and arm come from.
    void onCall(const QString &what) override { m_calls[m_name] << what; }

private:
    std::map<QString, QStringList> &m_calls;
    bool m_realPolicy;
    std::optional<double> m_voltage;
};

class TelemetryServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service saves the chosen protocol, so storage is pointed at a temporary file before
        // the service is created.
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        // The factory reads realPolicy through the fixture when an adapter is made, so a test has
        // to set it before calling setAdapter.
        service =
            std::make_unique<TelemetryService>([this](const QString &name, TelemetryWriter &d, const LinkSender &) {
                return std::make_unique<ScriptedAdapter>(d, name, calls, realPolicy);
            });
    }
    void TearDown() override {
        // The service goes first, while the override still holds, so anything stored on its way
        // out stays in the temporary file.
        service.reset();
        StorageUtil::setFilePathOverride(QString());
    }
    void feed(const char *block, int times = 1) {
        for (int i = 0; i < times; ++i)
            service->handleRawData(QByteArray(block));
    }
    QString lastCall(const QString &adapter) const {
        auto it = calls.find(adapter);
        return it == calls.end() || it->second.isEmpty() ? QString() : it->second.last();
    }

    QTemporaryDir dir;
    sv::ScopedManualClock clock;
    std::map<QString, QStringList> calls;
    bool realPolicy = false; // adapters made from now on refuse what the real ones refuse
    // Declared last and so destroyed first: its adapters refer to calls, and it runs on the clock
    // installed above.
    std::unique_ptr<TelemetryService> service;
};

TEST_F(TelemetryServiceTest, FirstToFiveVotesWinsMavlinkFirstOnATie) {
    struct Case {
        const char *name;
        std::vector<const char *> blocks;
        const char *winner;
        int decidedAfter; // blocks
    };
    // A vote falls on each block from the one with the voltage onward: blocks 3 to 7 make five, so
    // the first case is decided after 7.
    const Case cases[] = {
        {"mavlink battery in block 3", {"x", "x", "MV", "x", "x", "x", "x", "x", "x"}, "mavlink", 7},
        {"crsf", {"CV", "x", "x", "x", "x", "x"}, "crsf", 5},
        {"msp", {"x", "SV", "x", "x", "x", "x", "x"}, "msp", 6},
        // M and C both start voting on block 1: the tie goes to MAVLink.
        {"tie", {"MV", "cV", "x", "x", "x", "x"}, "mavlink", 5},
    };
    for (const Case &c : cases) {
        // Each row gets a new service, in addition to the SetUp and TearDown that gtest runs
        // around the whole test.
        SetUp();
        service->startProtocolDetection();
        int handled = 0;
        for (const char *block : c.blocks) {
            if (!service->isDetecting())
                break;
            service->handleRawData(QByteArray(block));
            ++handled;
        }
        EXPECT_FALSE(service->isDetecting()) << c.name;
        EXPECT_EQ(handled, c.decidedAfter) << c.name;
        EXPECT_EQ(service->currentProtocol(), QLatin1String(c.winner)) << c.name;
        EXPECT_EQ(StorageUtil::getString(QStringLiteral("telemetryProtocol")), QLatin1String(c.winner)) << c.name;
        EXPECT_EQ(lastCall(QLatin1String(c.winner)), QStringLiteral("requestParameters")) << c.name;
        TearDown();
    }
}

TEST_F(TelemetryServiceTest, ALosingCandidateKeepsItsScratchRecordUntilItIsGone) {
    // A candidate that lost the race is freed later; data reaching it before then must find
    // its own record still there (under the address sanitizer a freed one fails the test).
    std::vector<QPointer<ProtocolAdapter>> made;
    // QPointer turns null when its object is deleted, so made tracks the adapters without owning
    // them. The raw pointer has to be noted before the unique_ptr is handed over.
    service = std::make_unique<TelemetryService>([&](const QString &name, TelemetryWriter &d, const LinkSender &) {
        auto adapter = std::make_unique<ScriptedAdapter>(d, name, calls, realPolicy);
        made.emplace_back(adapter.get());
        return adapter;
    });
    service->startProtocolDetection();
    feed("MV", 5);
    ASSERT_EQ(service->currentProtocol(), QStringLiteral("mavlink"));
    ASSERT_GE(made.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(made[i]) << i;
        made[i]->handleRawData(QByteArray("SAT++"));
    }
    // Deferred deletion normally waits for an event loop, and none runs here, so the pending
    // deletes are carried out by hand. All three candidates go, the mavlink one included, because
    // the installed adapter is a separate object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(made[i]) << i;
}

TEST_F(TelemetryServiceTest, NoBatteryAnywhereFallsBackToMavlinkAfterFifteenSecondsAndRequestsParameters) {
    service->startProtocolDetection();
    feed("x", 20);
    // One millisecond short of the limit. The 20 blocks carry no voltage, so they neither vote nor
    // put off the deadline.
    clock.clock.advance(14999);
    EXPECT_TRUE(service->isDetecting());
    clock.clock.advance(1);
    EXPECT_FALSE(service->isDetecting());
    EXPECT_EQ(service->currentProtocol(), QStringLiteral("mavlink"));
    EXPECT_EQ(lastCall(QStringLiteral("mavlink")), QStringLiteral("requestParameters"));
}

TEST_F(TelemetryServiceTest, AReconnectDuringARaceKeepsItsScoresAndTimerANewRaceStartsAtZero) {
    service->startProtocolDetection();
    feed("SV", 3);
    EXPECT_EQ(service->mspVotes(), 3);
    clock.clock.advance(10000);
    service->startProtocolDetection(); // link came up again: ignored
    EXPECT_EQ(service->mspVotes(), 3);
    // 10000 + 5000 reaches 15 s counted from the first start. Had the second start set the timer
    // anew, only 5 s would have passed and the race would still be on.
    clock.clock.advance(5000);
    EXPECT_FALSE(service->isDetecting()); // the original 15 s limit
    // With the race over, the same call now starts a new one and the three votes are gone.
    service->startProtocolDetection();
    EXPECT_EQ(service->mspVotes(), 0);
    EXPECT_EQ(service->mavlinkVotes(), 0);
}

TEST_F(TelemetryServiceTest, RoutingAndPositionValidity) {
    feed("x"); // no adapter: dropped
    EXPECT_FALSE(service->isPositionValid());
    service->setAdapter(QStringLiteral("MSP"));
    EXPECT_EQ(service->currentProtocol(), QStringLiteral("MSP"));
    EXPECT_EQ(StorageUtil::getString(QStringLiteral("telemetryProtocol")), QStringLiteral("MSP"));
    feed("SAT+++");
    EXPECT_FALSE(service->isPositionValid());
    // Four satellites make the position valid; three were not enough.
    feed("SAT++++");
    EXPECT_TRUE(service->isPositionValid());
    service->clearData();
    EXPECT_FALSE(service->isPositionValid());
    // An unknown name throws and leaves the current protocol in place.
    EXPECT_THROW(service->setAdapter(QStringLiteral("sbus")), AdapterError);
    EXPECT_EQ(service->currentProtocol(), QStringLiteral("MSP"));
}

TEST_F(TelemetryServiceTest, FacadeForwardsRefusesOrIgnoresByProtocol) {
    realPolicy = true;
    // waitForFinished rethrows what the future holds, so a refusal arrives as an exception; one of
    // an unrelated type escapes and fails the test.
    auto failsUnimplemented = [](QFuture<void> f) {
        try {
            f.waitForFinished();
            return false;
        } catch (const UnimplementedOperation &) {
            return true;
        }
    };
    auto failsWith = [](QFuture<void> f, const QString &text) {
        try {
            f.waitForFinished();
            return false;
        } catch (const AdapterError &e) {
            return e.message() == text;
        }
    };
    // No adapter.
    EXPECT_TRUE(failsWith(service->rebootAutopilot(), QStringLiteral("未初始化协议适配器")));
    EXPECT_TRUE(failsWith(service->startAirspeedCalibration(), QStringLiteral("未设置协议适配器")));
    // With no adapter the upload answers false instead of failing its future, so result() does not
    // throw.
    EXPECT_FALSE(service->uploadMission({Waypoint{}}).result());

    // CRSF: writes and most calibrations are refused; the mission still lands in the record.
    service->setAdapter(QStringLiteral("crsf"));
    EXPECT_TRUE(failsUnimplemented(service->setParameter(QStringLiteral("X"), 1)));
    EXPECT_TRUE(failsUnimplemented(service->acceptCompassCalibration()));
    EXPECT_TRUE(failsUnimplemented(service->startBoardLevelCalibration()));
    EXPECT_FALSE(service->uploadMission({Waypoint{}, Waypoint{}}).result());
    EXPECT_EQ(service->telemetryData().waypoints().size(), 2);
    // Installing an adapter may log calls of its own, so the log is emptied before the calls under
    // test.
    calls.clear();
    service->setFlightMode(QStringLiteral("AUTO"));
    service->setArmed(true);
    EXPECT_TRUE(calls.empty());

    // MSP: calibrations are refused by the adapter; none reaches its protocol code.
    service->setAdapter(QStringLiteral("msp"));
    calls.clear();
    EXPECT_TRUE(failsUnimplemented(service->sendAccelCalPosition(2)));
    EXPECT_TRUE(failsUnimplemented(service->startCompassCalibration()));
    EXPECT_TRUE(calls[QStringLiteral("msp")].isEmpty());

    // MAVLink: forwarded; the upload fills the mission buffer first.
    service->setAdapter(QStringLiteral("mavlink"));
    calls.clear();
    EXPECT_TRUE(service->uploadMission({Waypoint{}, Waypoint{}, Waypoint{}}).result());
    service->sendAccelCalPosition(1);
    // Comparing the whole list also fixes the order: the waypoints are handed over before the
    // upload starts.
    EXPECT_EQ(calls[QStringLiteral("mavlink")], (QStringList{"prepare 3", "upload", "accelPos"}));
}

TEST_F(TelemetryServiceTest, FlightModeAndArmingGoThroughTheAdapter) {
    realPolicy = true;
    service->setAdapter(QStringLiteral("mavlink"));
    calls.clear();
    service->setFlightMode(QStringLiteral("RTL"));
    service->setArmed(true);
    service->setArmed(false);
    EXPECT_EQ(calls[QStringLiteral("mavlink")], (QStringList{"mode RTL", "arm", "disarm"}));
    service->setAdapter(QStringLiteral("msp"));
    calls.clear();
    service->setFlightMode(QStringLiteral("RTL"));
    service->setArmed(true);
    EXPECT_TRUE(calls[QStringLiteral("msp")].isEmpty()); // the MSP adapter refuses them
}

TEST_F(TelemetryServiceTest, FlightModeWithoutANumberSendsNothing) {
    QList<QByteArray> frames;
    service = std::make_unique<TelemetryService>(); // the real adapters
    // The sender is set before the adapter is made, so what the adapter sends lands in frames.
    service->setLinkSender(capture(frames));
    service->setAdapter(QStringLiteral("mavlink"));
    service->setFlightMode(QStringLiteral("NO SUCH MODE"));
    // Still empty after both calls, so neither installing the adapter nor the unknown name sends a
    // frame.
    EXPECT_TRUE(frames.isEmpty());
    service->setFlightMode(QStringLiteral("RTL"));
    EXPECT_EQ(frames.size(), 1);
}

TEST_F(TelemetryServiceTest, ProtocolAdapterInstallsMavlinkWhenNoneIsSet) {
    ProtocolAdapter *a = service->protocolAdapter();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->protocolName(), QStringLiteral("mavlink"));
    // The first call creates the adapter, and a later one returns the same object.
    EXPECT_EQ(service->protocolAdapter(), a);
}

} // namespace

// Detection over byte streams as the real adapters see them.
#include "services/telemetry/protocol/crc8.h"
#include "services/telemetry/protocol/msp/msp_packet.h"

#include <mavlink/messages.h>
#include <mavlink/serializer.h>

namespace {

QByteArray mavlinkSysStatus(uint8_t seq) {
    mavlink::SysStatus s;
    // In millivolts, so 12.6 V.
    s.voltage_battery = 12600;
    const auto f = mavlink::encodeV2(s, {seq, 1, 1});
    return QByteArray(reinterpret_cast<const char *>(f.bytes.data()), qsizetype(f.size));
}

// Valid MAVLink without a voltage, so it cannot start the voting on its own.
QByteArray mavlinkHeartbeatOnly(uint8_t seq) {
    mavlink::Heartbeat h;
    h.type = 1;
    h.autopilot = 3;
    const auto f = mavlink::encodeV2(h, {seq, 1, 1});
    return QByteArray(reinterpret_cast<const char *>(f.bytes.data()), qsizetype(f.size));
}

QByteArray crsfBattery() {
    QByteArray body;
    body.append(char(0x08));                                       // battery sensor
    body.append(char(0x00)).append(char(0x7E));                    // 12.6 V in 0.1 V, big-endian
    body.append(char(0x00)).append(char(0x0A));                    // 1.0 A
    body.append(char(0x00)).append(char(0x01)).append(char(0x00)); // 256 mAh
    body.append(char(80));                                         // 80 %
    QByteArray frame;
    // The length byte counts type, payload and CRC: 9 + 1 = 10. Sync and length stay outside the
    // CRC.
    frame.append(char(0xC8)).append(char(body.size() + 1)).append(body);
    frame.append(char(Crc8::calculate(body)));
    return frame;
}

QByteArray mspAnalog() {
    QByteArray payload(24, '\0');
    // The voltage starts at the second byte: 0x04EC is 1260.
    payload[1] = char(0xEC); // 12.60 V in 0.01 V, little-endian
    payload[2] = char(0x04);
    return MspPacketSerializer::serializePacket(MspPacket(MspPacketType::response, 8194, payload));
}

class DetectionStreamTest : public ::testing::Test {
protected:
    void SetUp() override { StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini"))); }
    void TearDown() override {
        service.reset();
        StorageUtil::setFilePathOverride(QString());
    }
    QTemporaryDir dir;
    sv::ScopedManualClock clock;
    std::unique_ptr<TelemetryService> service = std::make_unique<TelemetryService>();
};

TEST_F(DetectionStreamTest, MavlinkIsDecidedOnItsFifthScoringBlock) {
    QList<QByteArray> sent;
    service->setLinkSender(capture(sent));
    service->startProtocolDetection();
    service->handleRawData(mavlinkHeartbeatOnly(0));
    service->handleRawData(mavlinkHeartbeatOnly(1));
    // The two heartbeats before this score nothing. These four blocks bring the first voltage and
    // four votes, one short of the end; the heartbeat that follows scores because the voltage is
    // remembered.
    for (uint8_t i = 0; i < 4; ++i)
        service->handleRawData(mavlinkSysStatus(uint8_t(2 + i)));
    EXPECT_TRUE(service->isDetecting());
    service->handleRawData(mavlinkHeartbeatOnly(6)); // the fifth block after the first voltage
    EXPECT_FALSE(service->isDetecting());
    EXPECT_EQ(service->currentProtocol(), QStringLiteral("mavlink"));
    // The parameter list is requested at once: PARAM_REQUEST_LIST (id 21).
    ASSERT_FALSE(sent.isEmpty());
    const QByteArray &last = sent.last();
    EXPECT_EQ(uint8_t(last[0]), 0xFD);
    // A MAVLink 2 header keeps the message id in bytes 7 to 9, lowest first. The casts stop a
    // negative char from setting the upper bits.
    EXPECT_EQ(uint8_t(last[7]) | (uint8_t(last[8]) << 8) | (uint8_t(last[9]) << 16), 21u);
}

TEST_F(DetectionStreamTest, CrsfAndMspStreamsGoToTheirAdapters) {
    const struct {
        const char *expected;
        QByteArray block;
    } cases[] = {{"crsf", crsfBattery()}, {"msp", mspAnalog()}};
    for (const auto &c : cases) {
        service = std::make_unique<TelemetryService>();
        service->startProtocolDetection();
        // The CRSF adapter buffers a few frames before it searches, so allow a handful more blocks.
        for (int i = 0; i < 40 && service->isDetecting(); ++i)
            service->handleRawData(c.block);
        // The limit of 40 blocks ends the loop even when no protocol wins, and this check then
        // reports it.
        EXPECT_FALSE(service->isDetecting()) << c.expected;
        EXPECT_EQ(service->currentProtocol(), QLatin1String(c.expected));
        // During the race the candidates wrote to records of their own, so more blocks are needed
        // before the shared one holds the voltage.
        for (int i = 0; i < 10; ++i)
            service->handleRawData(c.block); // the installed adapter fills the shared record
        EXPECT_NEAR(service->telemetryData().batteryVoltage(), 12.6, 0.01) << c.expected;
    }
}

TEST_F(DetectionStreamTest, ALinkWithoutBatteryGoesToMavlinkAfterFifteenSeconds) {
    QList<QByteArray> sent;
    service->setLinkSender(capture(sent));
    service->startProtocolDetection();
    for (uint8_t i = 0; i < 30; ++i)
        service->handleRawData(mavlinkHeartbeatOnly(i));
    EXPECT_TRUE(service->isDetecting());
    // Thirty heartbeats brought no vote, so only the timeout can settle this race.
    clock.clock.advance(TelemetryService::kDetectionTimeoutMs);
    EXPECT_EQ(service->currentProtocol(), QStringLiteral("mavlink"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(uint8_t(sent.last()[7]), 21); // PARAM_REQUEST_LIST
}

} // namespace
