/*
 * Checks how ArduPilot passthrough frames carried in CRSF type 0x80 become values in a telemetry
 * record. A test packs bit fields into 32-bit words, wraps them as a single packet (0xF0), status
 * text (0xF1) or a multi-packet frame (0xF2), hands the bytes to the handler and reads the record
 * it fills through its writer. The decoding table uses a new handler for each packet; the sequence
 * tests share one, because text chunks, battery consumption and the air speed flag depend on
 * earlier packets.
 */
#include "protocol_fixture.h"

#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/ap_custom_telemetry_handler.h"
#include "translations/app_translations.h"
#include "support/ui_recorder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace testproto;

namespace {

// A 0x80 frame as the CRSF adapter hands it over: type byte first.
QByteArray apFrame(const QByteArray &payload) { return bytes({0x80}) + payload; }

// The announced count may differ from the number of packets packed, so a test can build a frame
// that promises more than it holds. A packet takes six bytes: a little-endian id, then its word.
QByteArray apMulti(int announced, const std::vector<std::pair<uint16_t, uint32_t>> &packets) {
    QByteArray payload = bytes({0xF2, announced});
    for (auto [id, word] : packets)
        payload += le16(id) + le32(word);
    return apFrame(payload);
}

// Status text chunk: four 7-bit characters, high byte first.
uint32_t chunk(char a, char b = 0, char c = 0, char d = 0) {
    // The casts to uint8_t keep a negative char from spreading sign bits over its neighbours.
    // Characters left out are zero, and a zero ends the message, so chunk('E') is both the last
    // letter and the end mark.
    return at(uint8_t(a), 24) | at(uint8_t(b), 16) | at(uint8_t(c), 8) | uint8_t(d);
}

class PassthroughTest : public ::testing::Test {
protected:
    void send(const QByteArray &frame) {
        handler.processApCustomTelemetryFrame(reinterpret_cast<const uint8_t *>(frame.constData()),
                                              static_cast<size_t>(frame.size()));
    }
    void packet(uint16_t appId, uint32_t word) { send(apFrame(apSinglePayload(appId, word))); }

    // Must stay ahead of data and handler: both refer to it, and members are built in the order
    // they are declared.
    TelemetryWriter writer;

    TelemetryData &data = writer.data();
    ApCustomTelemetryHandler handler{writer};
};

struct PacketCase {
    const char *name;
    uint16_t appId;
    uint32_t word;
    std::function<void(const TelemetryData &)> check;
};

TEST_F(PassthroughTest, DecodesEachPacket) {
    const PacketCase cases[] = {
        {"status: mode, armed, throttle", 0x5001, 6 | at(1, 8) | at(63, 19),
         [](const TelemetryData &d) {
             EXPECT_EQ(d.flightMode(), QStringLiteral("FBWA"));
             EXPECT_TRUE(d.armed());
             EXPECT_EQ(d.throttle(), 100);                            // 63 x 1.58 = 99.54
             EXPECT_EQ(d.landedState(), QStringLiteral("ON_GROUND")); // bit 7 clear: not flying
         }},
        {"status: reverse throttle, flying", 0x5001, 11 | at(1, 7) | at(63, 19) | at(1, 25),
         [](const TelemetryData &d) {
             EXPECT_EQ(d.flightMode(), QStringLiteral("AUTO"));
             EXPECT_FALSE(d.armed());
             // Bit 25 turns the sign round: 99.54 becomes -99.54 and rounds to -100.
             EXPECT_EQ(d.throttle(), -100);
             EXPECT_EQ(d.landedState(), QStringLiteral("IN_AIR")); // ArduPilot's "flying" flag
         }},
        {"status: mode 10 has no name", 0x5001, 10,
         [](const TelemetryData &d) { EXPECT_EQ(d.flightMode(), QString()); }},
        {"status: mode 27 is unknown", 0x5001, 27,
         [](const TelemetryData &d) { EXPECT_EQ(d.flightMode(), QStringLiteral("UNKNOWN")); }},
        {"status: board temperature", 0x5001, at(10, 26),
         [](const TelemetryData &d) {
             // A raw 10 reads as 29 degrees because the field counts up from 19.
             EXPECT_EQ(d.boardTemperature(), 29.0);
             EXPECT_EQ(d.cpuLoad(), 0);
             EXPECT_EQ(d.systemVoltage(), 0.0);
         }},
        {"gps status", 0x5002, 11 | at(3, 4) | at(15, 7) | at(1, 6) | at(2, 14) | at(123, 24) | at(2, 22) | at(1, 31),
         [](const TelemetryData &d) {
             // Satellites fill the low four bits. The fix type is the sum of two fields: 3 from
             // bit 4 plus 2 from bit 14 gives 5, RTK_FLOAT.
             EXPECT_EQ(d.satelliteCount(), 11);
             EXPECT_DOUBLE_EQ(d.hdop(), 15.0); // 15 x 10^1 / 10
             EXPECT_EQ(d.vdop(), 0.0);
             EXPECT_DOUBLE_EQ(d.absoluteAltitude(), -1230.0); // 123 x 10^2 dm, negative
             EXPECT_EQ(d.gpsFixType(), QStringLiteral("RTK_FLOAT"));
         }},
        {"battery, current with exponent", 0x5003, 168 | at(25, 10) | at(1, 9) | at(500, 17),
         [](const TelemetryData &d) {
             EXPECT_DOUBLE_EQ(d.batteryVoltage(), 16.8);
             EXPECT_DOUBLE_EQ(d.cellVoltage(), 4.2);
             // Bit 9 is a power of ten: 25 x 10 tenths of an ampere make 25.0 A.
             EXPECT_DOUBLE_EQ(d.current(), 25.0);
             EXPECT_EQ(d.usedMah(), 500);
             EXPECT_EQ(d.batteryLevel(), 0) << "no capacity known: level untouched";
         }},
        {"home", 0x5004, 1 | at(120, 2) | at(2, 12) | at(55, 14) | at(1, 24),
         [](const TelemetryData &d) {
             // Exponent 1 in the low two bits scales 120 to 1200 m. The altitude is 55 x 10^2 =
             // 5500 dm, and bit 24 makes it negative.
             EXPECT_DOUBLE_EQ(d.distance(), 1200.0);
             EXPECT_DOUBLE_EQ(d.homeAltitude(), -550.0);
         }},
        {"roll clamped, pitch at its floor", 0x5006, 2000 | at(0, 11),
         [](const TelemetryData &d) {
             // Both angles count 0.2 degree steps from an offset, 900 for roll and 450 for pitch.
             // Roll gives (2000 - 900) x 0.2 = 220 and is cut to 180; pitch gives (0 - 450) x 0.2
             // = -90.
             EXPECT_DOUBLE_EQ(d.roll(), 180.0);
             EXPECT_DOUBLE_EQ(d.pitch(), -90.0);
             EXPECT_EQ(d.yaw(), 0.0);
         }},
        {"roll and pitch level", 0x5006, 900 | at(450, 11),
         [](const TelemetryData &d) {
             EXPECT_DOUBLE_EQ(d.roll(), 0.0);
             EXPECT_DOUBLE_EQ(d.pitch(), 0.0);
         }},
        {"parameter 6 is ArduPilot's feature flags, not the mission size", 0x5007, 3 | at(6, 24),
         [](const TelemetryData &d) { EXPECT_EQ(d.totalWaypoints(), 0); }},
        {"parameter: other id ignored", 0x5007, 17 | at(5, 24),
         [](const TelemetryData &d) {
             EXPECT_EQ(d.totalWaypoints(), 0);
             EXPECT_EQ(d.batteryCapacity(), 0);
         }},
        {"wind", 0x500C, 30 | at(42, 8) | at(1, 7),
         [](const TelemetryData &d) {
             // Direction comes in steps of 3 degrees: 30 x 3 = 90. Speed is 42 x 10 = 420 dm/s and
             // is kept in m/s, unlike the air speed, which is stored in km/h.
             EXPECT_DOUBLE_EQ(d.windDirection(), 90.0);
             EXPECT_DOUBLE_EQ(d.windSpeed(), 42.0);
         }},
        {"speeds and altitude", 0x50F2, at(50, 1) | at(73, 8) | at(300, 17) | at(1, 15),
         [](const TelemetryData &d) {
             EXPECT_DOUBLE_EQ(d.airSpeed(), 18.0); // 5 m/s in km/h
             EXPECT_EQ(d.throttle(), 73);
             EXPECT_DOUBLE_EQ(d.relativeAltitude(), 300.0);
         }},
        {"speeds with exponent, negative altitude", 0x50F2, 1 | at(20, 1) | at(12, 17) | at(1, 27),
         [](const TelemetryData &d) {
             EXPECT_DOUBLE_EQ(d.airSpeed(), 72.0); // 20 m/s in km/h
             EXPECT_DOUBLE_EQ(d.relativeAltitude(), -1.2);
         }},
        // 0x5005: climb dm/s (exponent bit 0, mantissa 1-7, sign 8), speed dm/s (exponent 9,
        // mantissa 10-16), yaw in 0.2 degrees (17-27), air speed flag (28).
        {"velocity and yaw", 0x5005, at(25, 1) | at(1, 8) | at(1, 9) | at(12, 10) | at(1350, 17),
         [](const TelemetryData &d) {
             EXPECT_DOUBLE_EQ(d.verticalSpeed(), -2.5);
             EXPECT_DOUBLE_EQ(d.airSpeed(), 43.2); // 120 dm/s = 12 m/s
             EXPECT_DOUBLE_EQ(d.yaw(), 270.0);
             // No flagged packet has come yet, so the speed counts as air speed and this field
             // stays untouched.
             EXPECT_EQ(d.groundSpeed(), 0.0);
         }},
        {"velocity small climb", 0x5005, 1 | at(7, 1) | at(99, 10),
         [](const TelemetryData &d) {
             EXPECT_DOUBLE_EQ(d.verticalSpeed(), 7.0);
             EXPECT_NEAR(d.airSpeed(), 35.64, 1e-9);
         }},
    };
    for (const PacketCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new writer and handler for each row, hiding the fixture's own, so an expected zero
        // means the packet left that field alone and no flag carries over from an earlier row.
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        ApCustomTelemetryHandler h(writer);
        const QByteArray frame = apFrame(apSinglePayload(c.appId, c.word));
        h.processApCustomTelemetryFrame(reinterpret_cast<const uint8_t *>(frame.constData()), frame.size());
        c.check(record);
    }
}

TEST_F(PassthroughTest, IgnoredPacketsAndFramesChangeNothing) {
    QSignalSpy anyText(&data, &TelemetryData::statusMessagesChanged);
    packet(0x5008, 0xFFFFFFFF);
    send(apFrame(bytes({0xF0, 0x01, 0x50, 1, 2})));    // 6 bytes: too short
    send(apFrame(bytes({0xF0, 0x01, 0x50, 1, 2, 3}))); // 7 bytes: no room for the data word
    // Long enough for a single packet, so only the unknown first byte 0xF3 keeps it out.
    send(apFrame(bytes({0xF3, 0x01, 0x50, 1, 2, 3, 4})));
    send(apFrame(bytes({0xF1, 4, 0, 'x', 'y', 'z'}))); // empty status text
    // UNKNOWN is the mode of a record that was never written. Had the 0xF3 frame been read as
    // packet 0x5001, its low bits would give mode 1, Manual.
    EXPECT_EQ(data.flightMode(), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(data.batteryVoltage(), 0.0);
    EXPECT_EQ(anyText.count(), 0);
    EXPECT_EQ(handler.battery1Voltage(), std::nullopt);
}

TEST_F(PassthroughTest, AirSpeedFlagTellsAlternatingPacketsApart) {
    // Until a flagged packet comes, 0x5005 holds the air speed estimate; once ArduPilot is seen
    // alternating, unflagged packets hold the ground speed and leave the air speed alone.
    packet(0x5005, at(50, 10)); // 5 m/s
    EXPECT_DOUBLE_EQ(data.airSpeed(), 18.0);
    packet(0x5005, at(60, 10) | at(1, 28)); // flagged: air speed 6 m/s
    EXPECT_DOUBLE_EQ(data.airSpeed(), 21.6);
    packet(0x5005, at(40, 10)); // unflagged now means ground speed
    EXPECT_DOUBLE_EQ(data.airSpeed(), 21.6);
}

TEST_F(PassthroughTest, BatteryLevelAndTimeLeftFromCapacityAndConsumption) {
    packet(0x5007, 1000 | at(4, 24)); // capacity 1000 mAh, nothing used yet: no level
    EXPECT_EQ(data.batteryCapacity(), 1000);
    EXPECT_EQ(data.batteryLevel(), 0);
    EXPECT_EQ(data.remainingFlightTime(), TelemetryData::kNoEstimate) << "no current yet";
    packet(0x5003, 168 | at(25, 10) | at(500, 17));
    EXPECT_DOUBLE_EQ(data.current(), 2.5);
    // 500 of 1000 mAh are left, which is 50 %; at 2.5 A they last 0.2 h, or 720 s.
    EXPECT_EQ(data.batteryLevel(), 50);
    EXPECT_EQ(data.remainingFlightTime(), 720) << "500 mAh left at 2.5 A";
    EXPECT_EQ(handler.battery1Voltage(), std::optional<double>(16.8));
    packet(0x5007, 2000 | at(4, 24)); // a new capacity recomputes from what was used
    // 1500 of 2000 mAh remain, 75 %, and the last current of 2.5 A still counts: 0.6 h is 2160 s.
    EXPECT_EQ(data.batteryLevel(), 75);
    EXPECT_EQ(data.remainingFlightTime(), 2160);
    packet(0x5003, 168 | at(2500, 17)); // more used than the capacity: clamped at 0
    EXPECT_EQ(data.batteryLevel(), 0);
    EXPECT_EQ(data.remainingFlightTime(), TelemetryData::kNoEstimate) << "no current in this packet";
    packet(0x5003, 168 | at(25, 10) | at(2500, 17));
    // A used-up battery under load yields a real estimate of zero, which differs from kNoEstimate
    // for a missing current.
    EXPECT_EQ(data.remainingFlightTime(), 0);
    packet(0x5007, 0 | at(4, 24)); // capacity 0 skips the level and the time
    EXPECT_EQ(data.batteryLevel(), 0);
    EXPECT_EQ(data.batteryCapacity(), 0);
    EXPECT_EQ(data.remainingFlightTime(), TelemetryData::kNoEstimate);
}

// Text is gathered chunk by chunk and reaches the record only when a zero character ends it. A
// chunk equal to the one just before it is dropped as a repeat, so the order of packets here
// decides the text.
TEST_F(PassthroughTest, StatusTextFromChunks) {
    packet(0x5000, chunk('A', 'B', 'C', 'D'));
    packet(0x5000, chunk('A', 'B', 'C', 'D')); // the sender repeats every chunk
    EXPECT_TRUE(data.statusText().isEmpty());
    // The severity sits in the top bits of the last three characters, with weights 4, 2 and 1, so
    // bit 23 alone means 4. Without that bit the second character is zero, which ends the text
    // after E.
    packet(0x5000, chunk('E') | at(1, 23));
    EXPECT_EQ(data.statusText(), QStringLiteral("ABCDE"));
    EXPECT_EQ(data.statusSeverity(), 4);

    // A chunk repeated after a different one is used again; severity from bits 23, 15 and 7.
    packet(0x5000, chunk('x', 'y', 'z', 'w'));
    packet(0x5000, chunk('1', '2', '3', '4'));
    packet(0x5000, chunk('x', 'y', 'z', 'w'));
    // The zero in second place ends the text, so both Q are dropped, yet their top bits still
    // count: 2 + 1 = 3.
    packet(0x5000, chunk('!', 0, 'Q', 'Q') | at(1, 15) | at(1, 7));
    EXPECT_EQ(data.statusText(), QStringLiteral("xyzw1234xyzw!"));
    EXPECT_EQ(data.statusSeverity(), 3);
    EXPECT_EQ(data.statusMessages().size(), 2);

    // A message never ended stays bounded and is cut at the buffer's size.
    for (uint32_t i = 0; i < 200; ++i)
        packet(0x5000, chunk('a' + i % 26, 'b', 'c', 'd'));
    // The loop above changes the first letter each time, since equal neighbours would be dropped.
    // Its 200 chunks bring 800 characters, and this zero word ends the message.
    packet(0x5000, chunk(0));
    EXPECT_EQ(data.statusText().size(), ApCustomTelemetryHandler::kMaxPendingText);
}

// Here the whole text travels in one frame after a severity byte. A zero byte ends it early,
// leaving the junk out; without one, the end of the frame does.
TEST_F(PassthroughTest, StatusTextFrame) {
    send(apFrame(bytes({0xF1, 6}) + QByteArray("PreArm: check") + bytes({0}) + QByteArray("junk")));
    EXPECT_EQ(data.statusText(), QStringLiteral("PreArm: check"));
    EXPECT_EQ(data.statusSeverity(), 6);
    send(apFrame(bytes({0xF1, 2}) + QByteArray("no end")));
    EXPECT_EQ(data.statusText(), QStringLiteral("no end"));
    EXPECT_EQ(data.statusSeverity(), 2);
}

TEST_F(PassthroughTest, MultiPacketFrames) {
    // Each capacity equals its packet's position, so the value left in the record tells which
    // packet was applied last.
    auto totals = [](int n) {
        std::vector<std::pair<uint16_t, uint32_t>> packets;
        for (int i = 1; i <= n; ++i)
            packets.push_back({0x5007, uint32_t(i) | at(4, 24)}); // battery capacity i
        return packets;
    };
    send(apMulti(12, totals(12)));
    EXPECT_EQ(data.batteryCapacity(), 10) << "at most 10 packets per frame";
    send(apMulti(3, totals(2)));
    EXPECT_EQ(data.batteryCapacity(), 2) << "only the packets the frame holds";
    auto partial = apMulti(3, totals(3));
    partial.chop(1); // third packet's data word is cut short
    send(partial);
    // Packets 1 and 2 are whole and still apply; a packet short of a single byte is not read.
    EXPECT_EQ(data.batteryCapacity(), 2);
    send(apMulti(2, {{0x5006, 900 | at(450, 11)}, {0x5001, 6 | at(1, 8)}}));
    EXPECT_EQ(data.flightMode(), QStringLiteral("FBWA"));
    EXPECT_TRUE(data.armed());
}

TEST_F(PassthroughTest, MissionNoticeShowsOncePerChange) {
    testsupport::UiRecorder ui;
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    // Waypoint number in the low bits, exponent at bit 10, mantissa at bit 12: 120 x 10 = 1200.
    const uint32_t item3at1200 = 3 | at(1, 10) | at(120, 12);
    packet(0x5009, item3at1200);
    packet(0x5009, item3at1200);
    packet(0x5009, 4 | at(1, 10) | at(120, 12));
    // The language in force when a packet arrives chooses the wording. The next packet keeps
    // waypoint 4, but its new distance of 90 x 10 = 900 is enough for another notice.
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    packet(0x5009, 4 | at(1, 10) | at(90, 12));
    // The translations object is shared by the whole process, so the locale has to be cleared for
    // later tests.
    AppTranslations::instance().clearLocale();
    EXPECT_EQ(ui.kinds(), QStringList(3, QStringLiteral("info")));
    EXPECT_EQ(ui.messages(),
              (QStringList{QStringLiteral("wpNumber:3,distance:1200"), QStringLiteral("wpNumber:4,distance:1200"),
                           QStringLiteral("当前航点:4,距离:900")}));
}

TEST(PassthroughTables, FixTypeNames) {
    const char *names[] = {"NO_GPS", "NO_FIX", "2D_FIX", "3D_FIX", "DGPS", "RTK_FLOAT", "RTK_FIXED", "UNKNOWN"};
    for (int fix = 0; fix < 8; ++fix)
        EXPECT_EQ(ApCustomTelemetryHandler::gpsFixTypeName(fix), QLatin1String(names[fix]));
    // Zero yields an empty name, named modes start at 1, and numbers above 25 are UNKNOWN, up to
    // 31, the largest five-bit value.
    EXPECT_EQ(ApCustomTelemetryHandler::flightModeName(0), QString());
    EXPECT_EQ(ApCustomTelemetryHandler::flightModeName(1), QStringLiteral("Manual"));
    EXPECT_EQ(ApCustomTelemetryHandler::flightModeName(25), QStringLiteral("THERMAL"));
    EXPECT_EQ(ApCustomTelemetryHandler::flightModeName(26), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(ApCustomTelemetryHandler::flightModeName(31), QStringLiteral("UNKNOWN"));
}

} // namespace
