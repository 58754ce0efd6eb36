/*
 * Drives the MSP adapter without hardware: hand-built response frames go into handleRawData, and
 * the tests then read the decoded values from the telemetry record or from the process-wide FC
 * store. In the other direction, FakeTransport collects the frames that the adapter or a bare
 * MspCommandSender sends, so they can be compared byte by byte. Polling runs on a manual clock, so
 * ticks happen only when a test advances it. Expected values are worked out from the wire units,
 * which differ from field to field.
 */
#include "app/services/telemetry/protocol/protocol_fixture.h"

#include "models/telemetry_writer.h"
#include "reactive/scheduler.h"
#include "services/telemetry/protocol/msp/fc.h"
#include "services/telemetry/protocol/msp/msp_adapter.h"
#include "services/telemetry/protocol/msp/msp_packet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace testproto;

namespace {

// A transport the tests drive: records every frame; connected and failing on request.
struct FakeTransport {
    FakeTransport()
        : link(
              [this](const QByteArray &frame, QString &error) {
                  if (failWith.isEmpty()) {
                      frames.push_back(frame);
                      return true;
                  }
                  error = failWith;
                  return false;
              },
              [this] { return connected; }) {}
    // Function codes of the frames sent so far.
    std::vector<int> codes() const {
        // The function code sits in bytes 4 and 5, low byte first. The uint8_t casts matter
        // because char may be signed: 0x97 (151) would otherwise turn negative and spoil the OR.
        std::vector<int> out;
        for (const QByteArray &f : frames)
            out.push_back(uint8_t(f[4]) | (uint8_t(f[5]) << 8));
        return out;
    }
    // Its callbacks hold this and read the members below at call time, so a test can change
    // connected or failWith between sends. For the same reason a copied FakeTransport would still
    // write to the original.
    LinkSender link;
    std::vector<QByteArray> frames;
    bool connected = false;
    QString failWith;
};

// Member order matters here: the clock, transport and writer are built before the adapter that
// uses them and destroyed after it.
class MspAdapterTest : public ::testing::Test {
protected:
    sv::ScopedManualClock clock;
    FakeTransport transport;
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    MspAdapter adapter{writer, transport.link};
};

struct ResponseCase {
    const char *name;
    uint16_t function;
    QByteArray payload;
    std::function<void(const TelemetryData &)> check;
};

TEST_F(MspAdapterTest, DecodesEachResponse) {
    // Offsets into the analog payload: voltage at 1 and current at 3, both in hundredths (1600 is
    // 16.0, -250 is -2.5), used mAh at 9, battery percent at 21, raw RSSI at 22.
    QByteArray analog(24, '\0');
    analog.replace(1, 2, le16(1600));
    analog.replace(3, 2, le16(-250));
    analog.replace(9, 4, le32(1234));
    analog[21] = 87;
    analog.replace(22, 2, le16(612));
    QByteArray rc;
    for (int ch = 0; ch < 16; ++ch)
        rc += le16(1000 + ch);
    // Nine bytes give eight map entries: the leading 9 has no entry of its own, and bytes 1 to 5
    // are gyro, accel, mag, pressure and GPS in that order, with flow in the last byte.
    QByteArray sensors = bytes({9, 1, 1, 0, 1, 0, 0, 0, 1});

    const ResponseCase cases[] = {
        {"status armed", 101, QByteArray(6, '\0') + le32(1),
         [](const TelemetryData &d) {
             // The mode flags are the 32-bit word after six leading bytes, and its lowest bit
             // means armed.
             EXPECT_TRUE(d.armed());
             EXPECT_EQ(d.flightMode(), QStringLiteral("ARMED"));
         }},
        {"status disarmed", 101, QByteArray(6, '\0') + le32(0xFFFFFFFE),
         [](const TelemetryData &d) {
             // 0xFFFFFFFE sets all bits except the lowest, so no other flag may be taken for
             // armed.
             EXPECT_FALSE(d.armed());
             EXPECT_EQ(d.flightMode(), QStringLiteral("DISARMED"));
         }},
        {"analog", 8194, analog,
         [](const TelemetryData &d) {
             EXPECT_DOUBLE_EQ(d.batteryVoltage(), 16.0);
             EXPECT_DOUBLE_EQ(d.cellVoltage(), 4.0);
             EXPECT_DOUBLE_EQ(d.current(), -2.5);
             EXPECT_EQ(d.batteryLevel(), 87);
             EXPECT_EQ(d.usedMah(), 1234);
             EXPECT_EQ(d.rssi(), 60); // 612 of 1023
             EXPECT_EQ(d.rcSignal(), 60);
         }},
        {"attitude", 108, le16(-123) + le16(45) + le16(270),
         [](const TelemetryData &d) {
             // Roll and pitch arrive in tenths of a degree, but yaw in whole degrees: -123 becomes
             // -12.3 while 270 stays 270.
             EXPECT_DOUBLE_EQ(d.roll(), -12.3);
             EXPECT_DOUBLE_EQ(d.pitch(), 4.5);
             EXPECT_DOUBLE_EQ(d.yaw(), 270.0);
         }},
        {"altitude", 109, le32(-1250) + le16(-75),
         [](const TelemetryData &d) {
             // Centimetres and cm/s on the wire, both signed: -1250 is -12.5 m and -75 is -0.75
             // m/s.
             EXPECT_DOUBLE_EQ(d.relativeAltitude(), -12.5);
             EXPECT_DOUBLE_EQ(d.verticalSpeed(), -0.75);
         }},
        {"rc: 16 channels become 128 values", 105, rc,
         [](const TelemetryData &d) {
             // The list has a fixed length of 128 whatever the frame carries; channels beyond the
             // 16 sent read 0. The ASSERT leaves the lambda before at() could go out of range.
             ASSERT_EQ(d.rcChannels().size(), 128);
             EXPECT_EQ(d.rcChannels().at(0), 1000);
             EXPECT_EQ(d.rcChannels().at(15), 1015);
             EXPECT_EQ(d.rcChannels().at(16), 0);
         }},
        {"raw gps", 106, bytes({3, 12}) + le32(473977419) + le32(85455938) + le16(584) + le16(1250),
         [](const TelemetryData &d) {
             // Coordinates are integers in units of 1e-7 degree.
             EXPECT_DOUBLE_EQ(d.position().latitude(), 47.3977419);
             EXPECT_DOUBLE_EQ(d.position().longitude(), 8.5455938);
             EXPECT_DOUBLE_EQ(d.absoluteAltitude(), 584.0); // metres on the wire
             EXPECT_DOUBLE_EQ(d.groundSpeed(), 45.0);       // 1250 cm/s in km/h
             EXPECT_DOUBLE_EQ(d.speed(), 45.0);
             EXPECT_EQ(d.satelliteCount(), 12);
             EXPECT_EQ(d.trackPoints().size(), 0) << "satellites are set after the position";
         }},
        {"raw gps without fix publishes (0, 0)", 106, bytes({0, 5}) + le32(0) + le32(85455938) + le16(1000) + le16(300),
         [](const TelemetryData &d) {
             // The first byte, the fix type, is 0 here, so the longitude in the frame must not
             // reach the record. Altitude, speed (300 cm/s is 10.8 km/h) and satellite count are
             // still taken.
             EXPECT_EQ(d.position().latitude(), 0.0);
             EXPECT_EQ(d.position().longitude(), 0.0);
             EXPECT_DOUBLE_EQ(d.absoluteAltitude(), 1000.0);
             EXPECT_DOUBLE_EQ(d.groundSpeed(), 10.8);
             EXPECT_EQ(d.satelliteCount(), 5);
         }},
        {"sensor status", 151, sensors,
         [](const TelemetryData &d) {
             const QVariantMap &s = d.sensorHealth();
             EXPECT_EQ(s.size(), 8);
             EXPECT_TRUE(s.value(QStringLiteral("3D_GYRO")).toBool());
             EXPECT_TRUE(s.value(QStringLiteral("3D_ACCEL")).toBool());
             EXPECT_FALSE(s.value(QStringLiteral("3D_MAG")).toBool());
             EXPECT_TRUE(s.value(QStringLiteral("ABSOLUTE_PRESSURE")).toBool());
             EXPECT_FALSE(s.value(QStringLiteral("GPS")).toBool());
             EXPECT_TRUE(s.value(QStringLiteral("FLOW")).toBool());
         }},
        {"short payload reads zeros", 8194, bytes({0, 0x40}),
         [](const TelemetryData &d) {
             // Only the low voltage byte is present: 0x40 is 64, and with a zero high byte that
             // gives 0.64 V. Fields past the end read as 0 instead of causing the frame to be
             // dropped.
             EXPECT_DOUBLE_EQ(d.batteryVoltage(), 0.64);
             EXPECT_EQ(d.current(), 0.0);
             EXPECT_EQ(d.batteryLevel(), 0);
         }},
    };
    for (const ResponseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new record and adapter for each case, hiding the fixture's writer, so that no value
        // left by an earlier case can satisfy a check.
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        MspAdapter msp(writer, transport.link);
        msp.handleRawData(mspResponse(c.function, c.payload));
        c.check(record);
    }
}

TEST_F(MspAdapterTest, RecordUnitsFromInavAnswers) {
    // INAV's wire layouts: RAW_GPS altitude in whole metres and speed in cm/s, ANALOG RSSI 0..1023.
    // The record holds metres, km/h and percent.
    const struct {
        // 2778 cm/s is 27.78 m/s, times 3.6 gives 100.008 km/h. The 65535 row shows that both
        // fields are unsigned: read as signed they would come out as -1.
        int altitudeM, speedCms;
        double altitude, kmh;
    } gps[] = {{584, 0, 584, 0}, {0, 100, 0, 3.6}, {3000, 2778, 3000, 100.008}, {65535, 65535, 65535, 2359.26}};
    for (const auto &c : gps) {
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        MspAdapter msp(writer, transport.link);
        msp.handleRawData(mspResponse(106, bytes({3, 9}) + le32(473977419) + le32(85455938) + le16(c.altitudeM) +
                                               le16(c.speedCms) + le16(0)));
        EXPECT_DOUBLE_EQ(record.absoluteAltitude(), c.altitude) << c.altitudeM;
        EXPECT_NEAR(record.groundSpeed(), c.kmh, 1e-9) << c.speedCms;
    }
    const struct {
        // The percentage is rounded, not truncated: 511 / 1023 is 49.95 % and gives 50, 5 / 1023
        // is 0.49 % and gives 0. Raw values above 1023 are capped at 100.
        int raw, percent;
    } rssi[] = {{0, 0}, {1023, 100}, {512, 50}, {511, 50}, {10, 1}, {5, 0}, {2000, 100}};
    for (const auto &c : rssi) {
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        MspAdapter msp(writer, transport.link);
        QByteArray analog(24, '\0');
        analog.replace(22, 2, le16(c.raw));
        msp.handleRawData(mspResponse(8194, analog));
        EXPECT_EQ(record.rssi(), c.percent) << c.raw;
    }
}

TEST_F(MspAdapterTest, StoresModelsInTheSharedStore) {
    adapter.handleRawData(mspResponse(108, le16(-123) + le16(45) + le16(270)));
    // FC::instance() outlives each test, so what is stored here remains visible to tests that run
    // later in the same process.
    EXPECT_DOUBLE_EQ(FC::instance().ATTITUDE().roll, -12.3);
    adapter.handleRawData(mspResponse(40, bytes({0, 0, 0, 0, 2})));
    // The type is the fifth byte of the payload.
    EXPECT_EQ(FC::instance().CURRENT_METER_CONFIG().type, 2);
    adapter.handleRawData(
        mspResponse(102, le16(1) + le16(2) + le16(3) + le16(-4) + le16(5) + le16(6) + le16(7) + le16(8) + le16(9)));
    // The gyro takes the fourth to sixth of the nine 16-bit values; -4 checks that they are read
    // as signed.
    EXPECT_EQ(FC::instance().RAW_IMU().gyro, (std::array<int, 3>{-4, 5, 6}));

    // A second adapter (a trial one, say) writes the same store.
    TelemetryWriter otherWriter;
    TelemetryData &other = otherWriter.data();
    MspAdapter second(otherWriter, transport.link);
    second.handleRawData(mspResponse(108, le16(10) + le16(0) + le16(0)));
    EXPECT_DOUBLE_EQ(FC::instance().ATTITUDE().roll, 1.0);
}

TEST_F(MspAdapterTest, IgnoresRequestsEmptyAndUnknownResponses) {
    QSignalSpy modes(&data, &TelemetryData::flightModeChanged);
    // The same payload as the armed status, but framed as a request, so the direction mark alone
    // must keep it from being decoded.
    adapter.handleRawData(MspPacketSerializer::serializeCommand(101, QByteArray(6, '\0') + le32(1)));
    adapter.handleRawData(mspResponse(101, {}));
    adapter.handleRawData(mspResponse(4242, QByteArray(20, '\x01')));
    adapter.handleRawData(mspResponse(8194, {}));
    EXPECT_EQ(modes.count(), 0);
    // The empty analog response must leave the voltage unset; decoding it as zeros, as happens
    // with a short payload, would report 0.0.
    EXPECT_EQ(adapter.batteryVoltage(), std::nullopt);
}

TEST_F(MspAdapterTest, BatteryVoltageVote) {
    EXPECT_EQ(adapter.batteryVoltage(), std::nullopt);
    // Three bytes are enough for the voltage, which ends at offset 2.
    adapter.handleRawData(mspResponse(8194, bytes({0}) + le16(1600)));
    EXPECT_EQ(adapter.batteryVoltage(), std::optional<double>(16.0));
    adapter.handleRawData(mspResponse(108, le16(1) + le16(2) + le16(3)));
    EXPECT_EQ(adapter.batteryVoltage(), std::optional<double>(16.0)) << "the last voltage is kept";
}

TEST_F(MspAdapterTest, PollsTenRequestsPerTickWhileConnected) {
    // The order is part of the check, since codes() is compared element by element.
    const std::vector<int> cycle = {101, 102, 105, 106, 107, 108, 109, 8194, 8195, 151};
    adapter.init();
    EXPECT_TRUE(adapter.isPolling());
    clock.clock.advance(300);
    EXPECT_TRUE(transport.frames.empty()) << "no connected transport, nothing sent";

    transport.connected = true;
    // The timer kept running while disconnected: ticks fell at 100, 200 and 300 ms, so the next
    // one is due at 400, and 99 ms more must send nothing.
    clock.clock.advance(99);
    EXPECT_TRUE(transport.frames.empty());
    clock.clock.advance(1);
    EXPECT_EQ(transport.codes(), cycle);
    // An empty request for 101 (0x65): three mark bytes, flag, code and size with the low byte
    // first, then the CRC.
    EXPECT_EQ(transport.frames[0], bytes({0x24, 0x58, 0x3C, 0x00, 0x65, 0x00, 0x00, 0x00, 0xCA}));
    clock.clock.advance(200);
    EXPECT_EQ(transport.frames.size(), 30u);

    transport.connected = false;
    clock.clock.advance(500);
    EXPECT_EQ(transport.frames.size(), 30u);

    // Connected again before dispose, so the silence that follows can only come from the stopped
    // timer.
    transport.connected = true;
    adapter.dispose();
    EXPECT_FALSE(adapter.isPolling());
    clock.clock.advance(500);
    EXPECT_EQ(transport.frames.size(), 30u);
}

TEST_F(MspAdapterTest, PollStopsWithTheAdapterAndInitRestartsIt) {
    transport.connected = true;
    {
        TelemetryWriter scratchWriter;
        TelemetryData &scratch = scratchWriter.data();
        MspAdapter trial(scratchWriter, transport.link);
        trial.init();
        trial.init(); // a second init keeps one timer
        clock.clock.advance(100);
        // Two timers would have sent 20 frames.
        EXPECT_EQ(transport.frames.size(), 10u);
    }
    clock.clock.advance(500);
    EXPECT_EQ(transport.frames.size(), 10u);
    // The fixture's own adapter was never started, so a pending timer could only be one left
    // behind by the destroyed trial adapter.
    EXPECT_EQ(clock.clock.pendingCount(), 0);
}

TEST_F(MspAdapterTest, OutgoingRequests) {
    transport.connected = true;
    adapter.setParameter(QStringLiteral("ARSPD_USE"), 1.0);
    adapter.requestParameter(QStringLiteral("ARSPD_USE"));
    adapter.goLocation(QGeoCoordinate(47.3977419, -8.5455938));
    ASSERT_EQ(transport.frames.size(), 3u);
    // The write carries the name, a NUL and the value as a little-endian float (1.0 is
    // 0x3F800000). The read request below sends the name without a NUL.
    EXPECT_EQ(transport.frames[0],
              MspPacketSerializer::serializeCommand(222, QByteArray("ARSPD_USE") + bytes({0, 0x00, 0x00, 0x80, 0x3F})));
    EXPECT_EQ(transport.frames[1], MspPacketSerializer::serializeCommand(220, QByteArray("ARSPD_USE")));
    EXPECT_EQ(transport.frames[2],
              MspPacketSerializer::serializeCommand(208, le32(473977419) + le32(uint32_t(-85455938))));
}

TEST_F(MspAdapterTest, SendFailuresAreLoggedAndReported) {
    LogCapture log;
    MspCommandSender sender(transport.link);
    transport.failWith = QStringLiteral("socket closed");
    // connected is still false here, yet the frame reaches the transport: a direct send does not
    // check the connection first, unlike the poll.
    EXPECT_FALSE(sender.sendCommand(101));
    EXPECT_EQ(log.records, QStringList{QStringLiteral("MSP发送数据失败：socket closed")});

    // No transport at all: the frame is dropped, the send counts as done, nothing is logged.
    log.records.clear();
    MspCommandSender orphan{LinkSender()};
    EXPECT_TRUE(orphan.sendCommand(101));
    orphan.requestAllData();
    EXPECT_TRUE(log.records.isEmpty());
}

TEST_F(MspAdapterTest, UnsupportedOperations) {
    transport.connected = true;
    // waitForFinished rethrows an exception held by the future, so the check works whether the
    // call throws at once or returns a failed future.
    EXPECT_THROW(adapter.uploadMission().waitForFinished(), UnimplementedOperation);
    int progress = 0;
    EXPECT_THROW(adapter.requestParameters([&](int, int) { ++progress; }).waitForFinished(), UnimplementedOperation);
    EXPECT_THROW(adapter.startMagCalibration().waitForFinished(), UnimplementedOperation);
    EXPECT_THROW(adapter.rebootAutopilot().waitForFinished(), UnimplementedOperation);
    EXPECT_EQ(progress, 0);
    // The transport is connected, so an empty list means that the operations were refused before
    // anything was sent.
    EXPECT_TRUE(transport.frames.empty());
}

} // namespace
