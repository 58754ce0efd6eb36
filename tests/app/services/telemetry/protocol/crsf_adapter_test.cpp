/*
 * Feeds hand-built CRSF byte blocks to a CrsfAdapter and reads the results back from the telemetry
 * record behind its TelemetryWriter. The checks run from the checksum through single frame types
 * and the search for frames in a noisy or chopped stream, up to ArduPilot passthrough packets that
 * compete with standard frames for the same values. Time comes from a manual clock, so freshness
 * and window limits are crossed by advancing it rather than by waiting. Where earlier values could
 * hide a mistake, a case builds its own writer and adapter. The last tests cover signal conversion
 * and the operations CRSF refuses.
 */
#include "protocol_fixture.h"

#include "models/telemetry_writer.h"
#include "reactive/scheduler.h"
#include "services/telemetry/protocol/crc8.h"
#include "services/telemetry/protocol/crsf_adapter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace testproto;

namespace {

TEST(Crc8, GoldenValues) {
    // With a start value of 0, the byte 0x01 is shifted seven times to 0x80; the eighth shift
    // drops the top bit and leaves just the polynomial, 0xD5.
    EXPECT_EQ(Crc8::calculate(bytes({0x01})), 0xD5);
    EXPECT_EQ(Crc8::calculate(QByteArray()), 0);
    // The table agrees with the bit-by-bit definition for every single byte.
    for (int b = 0; b < 256; ++b) {
        // From a CRC of 0, XOR with the input byte gives the byte itself, so the reference
        // calculation can start from b directly.
        uint8_t crc = static_cast<uint8_t>(b);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ 0xD5) : static_cast<uint8_t>(crc << 1);
        ASSERT_EQ(Crc8::step(0, static_cast<uint8_t>(b)), crc) << b;
    }
}

class CrsfTest : public ::testing::Test {
protected:
    // feedAndFlush adds a block of non-sync bytes behind the frames: they must change nothing.
    void feed(const QByteArray &block) { adapter.handleRawData(block); }
    // Zero is not a sync byte, so the 24 bytes behind the frame cannot start another one.
    void feedAndFlush(const QByteArray &block) { adapter.handleRawData(block + QByteArray(24, '\0')); }

    sv::ScopedManualClock clock;
    TelemetryWriter writer;
    // Refers to the record inside writer, so it must be declared after writer. The adapter writes
    // through the same writer, which makes its results visible here without copying.
    TelemetryData &data = writer.data();
    CrsfAdapter adapter{writer};
};

// The check receives the adapter as well as the record, because the battery voltage kept for
// protocol detection is read from the adapter.
struct FrameCase {
    const char *name;
    QByteArray frame;
    std::function<void(const TelemetryData &, const CrsfAdapter &)> check;
};

TEST_F(CrsfTest, DecodesEachFrameType) {
    // Big-endian tenths: 168 is 16.8 V and 125 is 12.5 A. The three bytes 00 01 F4 are 500 mAh,
    // and the last byte is 80 percent. The expected 4.2 V per cell is 16.8 V over four cells.
    const auto battery = crsfFrame(0x08, be16(168) + be16(125) + bytes({0x00, 0x01, 0xF4}) + bytes({80}));
    const FrameCase cases[] = {
        // Ground speed 0.1 km/h, course centidegrees, altitude metres + 1000, satellites.
        {"gps",
         crsfFrame(0x02, be32(473977419) + be32(-85455938) + be16(1234) + be16(27150) + be16(1584) + bytes({14})),
         [](const TelemetryData &d, const CrsfAdapter &) {
             // Coordinates are degrees times 10^7. Of the other fields, 1234 becomes 123.4 km/h,
             // 27150 becomes 271.5 degrees, and 1584 less the 1000 m offset is 584 m.
             EXPECT_DOUBLE_EQ(d.position().latitude(), 47.3977419);
             EXPECT_DOUBLE_EQ(d.position().longitude(), -8.5455938);
             EXPECT_DOUBLE_EQ(d.groundSpeed(), 123.4); // km/h
             EXPECT_DOUBLE_EQ(d.speed(), 123.4);
             EXPECT_DOUBLE_EQ(d.heading(), 271.5);
             EXPECT_DOUBLE_EQ(d.courseOverGround(), 271.5);
             EXPECT_DOUBLE_EQ(d.absoluteAltitude(), 584.0);
             EXPECT_EQ(d.satelliteCount(), 14);
         }},
        {"vario (length byte 4)", crsfFrame(0x07, be16(-250)),
         [](const TelemetryData &d, const CrsfAdapter &) { EXPECT_DOUBLE_EQ(d.verticalSpeed(), -2.5); }},
        {"battery", battery,
         [](const TelemetryData &d, const CrsfAdapter &a) {
             EXPECT_DOUBLE_EQ(d.batteryVoltage(), 16.8);
             EXPECT_DOUBLE_EQ(d.cellVoltage(), 4.2);
             EXPECT_DOUBLE_EQ(d.current(), 12.5);
             EXPECT_EQ(d.usedMah(), 500);
             EXPECT_EQ(d.batteryLevel(), 80);
             EXPECT_EQ(a.batteryVoltage(), std::optional<double>(16.8));
         }},
        {"baro altitude, offset form", crsfFrame(0x09, be16(10150) + bytes({0})),
         [](const TelemetryData &d, const CrsfAdapter &) {
             // With the top bit clear, the value is decimetres plus 10000: 10150 gives 15.0 m, and
             // 9000 in the sinking case gives -100.0 m. With the top bit set, the remaining bits
             // are whole metres, so 0x8000 + 200 is 200 m.
             EXPECT_DOUBLE_EQ(d.relativeAltitude(), 15.0);
             EXPECT_DOUBLE_EQ(d.verticalSpeed(), 0.0);
         }},
        {"baro altitude, metre form, climbing", crsfFrame(0x09, be16(0x8000 + 200) + bytes({50})),
         [](const TelemetryData &d, const CrsfAdapter &) {
             EXPECT_DOUBLE_EQ(d.relativeAltitude(), 200.0);
             // The climb byte is logarithmic: 50 gives exp(1.3) - 1, about 2.67 m/s. Sinking uses
             // the same curve on the magnitude and then negates it; 0xCE is -50 as a signed byte.
             EXPECT_NEAR(d.verticalSpeed(), std::exp(50 * 0.026) - 1, 1e-12);
         }},
        {"baro altitude, sinking", crsfFrame(0x09, be16(9000) + bytes({0xCE})), // -50
         [](const TelemetryData &d, const CrsfAdapter &) {
             EXPECT_DOUBLE_EQ(d.relativeAltitude(), -100.0);
             EXPECT_NEAR(d.verticalSpeed(), -(std::exp(50 * 0.026) - 1), 1e-12);
         }},
        {"airspeed (length byte 4)", crsfFrame(0x0A, be16(360)),
         [](const TelemetryData &d, const CrsfAdapter &) { EXPECT_DOUBLE_EQ(d.airSpeed(), 36.0); }}, // km/h
        {"link statistics, antenna 1", crsfFrame(0x14, bytes({70, 20, 95, 0, 0, 0, 0, 0, 0, 0})),
         [](const TelemetryData &d, const CrsfAdapter &) {
             // The first two bytes are the antennas' signal strengths as positive numbers, so 70
             // means -70 dBm, or 56 percent. The fifth byte selects the antenna: in the next case
             // it is 1, so 25 is used (100 percent) and not 120, which would give 0.
             EXPECT_EQ(d.rssi(), 56);
             EXPECT_EQ(d.rcSignal(), 56);
             EXPECT_EQ(d.linkQuality(), 95);
             EXPECT_EQ(d.signalStrength(), 95);
         }},
        {"link statistics, antenna 2 active", crsfFrame(0x14, bytes({120, 25, 40, 0, 1, 0, 0, 0, 0, 0})),
         [](const TelemetryData &d, const CrsfAdapter &) { EXPECT_EQ(d.rssi(), 100); }},
        {"attitude", crsfFrame(0x1E, be16(5236) + be16(-2618) + be16(15708)),
         [](const TelemetryData &d, const CrsfAdapter &) {
             // Angles are in units of 0.0001 rad, in the order pitch, roll, yaw: 5236 is 0.5236
             // rad, or 30 degrees. The frame's yaw is signed but the record's runs from 0 to 360,
             // so -90 is expected as 270 in the next case.
             EXPECT_NEAR(d.pitch(), 30.0, 0.01);
             EXPECT_NEAR(d.roll(), -15.0, 0.01);
             EXPECT_NEAR(d.yaw(), 90.0, 0.01);
         }},
        {"attitude, yaw west of north", crsfFrame(0x1E, be16(0) + be16(0) + be16(-15708)),
         [](const TelemetryData &d, const CrsfAdapter &) { EXPECT_NEAR(d.yaw(), 270.0, 0.01); }},
        {"flight mode", crsfFrame(0x21, QByteArray("AIRM*") + bytes({0})),
         [](const TelemetryData &d, const CrsfAdapter &) {
             EXPECT_EQ(d.flightMode(), QStringLiteral("ACRO"));
             EXPECT_FALSE(d.armed());
         }},
        {"flight mode OK means disarmed", crsfFrame(0x21, QByteArray("OK") + bytes({0, 0})),
         [](const TelemetryData &d, const CrsfAdapter &) { EXPECT_EQ(d.flightMode(), QStringLiteral("DISARMED")); }},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        // Starts armed so that the disarmed result expected from "AIRM*" must come from the frame
        // and not from the record's initial state.
        writer.setArmed(true);
        CrsfAdapter crsf(writer);
        crsf.handleRawData(c.frame + QByteArray(24, '\0'));
        c.check(record, crsf);
        EXPECT_EQ(crsf.bufferedBytes(), 24) << "the frame is consumed, the padding waits";
    }
}

// The frames here are well formed on the wire, but their payload has the wrong size or an unusable
// value. They must leave the record untouched and still be taken out of the buffer. A latitude of
// 910000000, for example, is 91 degrees, past the pole.
TEST_F(CrsfTest, IgnoresFramesThatDoNotFit) {
    const struct {
        const char *name;
        QByteArray frame;
    } cases[] = {
        {"gps at latitude 0", crsfFrame(0x02, be32(0) + be32(85455938) + QByteArray(7, '\0'))},
        {"gps latitude out of range", crsfFrame(0x02, be32(910000000) + be32(85455938) + QByteArray(7, '\0'))},
        {"battery one byte short", crsfFrame(0x08, be16(168) + be16(125) + bytes({0, 1, 0xF4}))},
        {"attitude one byte long", crsfFrame(0x1E, be16(5236) + be16(-2618) + be16(15708) + bytes({0}))},
        {"flight mode without NUL", crsfFrame(0x21, QByteArray("FBWA"))},
        {"flight mode with empty text", crsfFrame(0x21, bytes({0, 'F', 'B', 'W'}))},
        {"flight mode too short", crsfFrame(0x21, bytes({'M', 0}))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        writer.setArmed(true);
        QSignalSpy any(&record, &TelemetryData::positionChanged);
        CrsfAdapter crsf(writer);
        crsf.handleRawData(c.frame + QByteArray(24, '\0'));
        EXPECT_EQ(any.count(), 0);
        EXPECT_EQ(record.batteryVoltage(), 0.0);
        EXPECT_EQ(record.pitch(), 0.0);
        EXPECT_EQ(record.flightMode(), QStringLiteral("UNKNOWN"));
        // A flight-mode frame can also change the armed state, so a rejected one must leave that
        // alone too.
        EXPECT_TRUE(record.armed());
        EXPECT_EQ(crsf.bufferedBytes(), 24);
    }
}

TEST_F(CrsfTest, EveryFrameIsDecodedInTheCallThatCompletesIt) {
    // However the bytes are cut into blocks, a frame is decoded in the call that brings its last
    // byte: alone in a short block, at the end of a burst, split byte by byte.
    const QByteArray a = crsfFrame(0x0A, be16(360));                                   // 6 bytes
    const QByteArray b = crsfFrame(0x07, be16(-120));                                  // 6 bytes
    const QByteArray c = crsfFrame(0x08, be16(168) + be16(45) + bytes({0, 0, 9, 77})); // 12 bytes
    // The stream is 29 bytes: two noise bytes, frames of 6 and 6, three noise bytes, and a frame
    // of 12. Neither 0x11, 0x22 nor 0x55 is a sync byte.
    const QByteArray stream = bytes({0x11, 0x22}) + a + b + QByteArray(3, '\x55') + c;
    // Block sizes are used in rotation until the stream ends. {2, 9, 4} feeds up to offsets 2, 11,
    // 15, 17, 26 and 29, the last block being cut to 3 bytes; {1} splits every frame at every
    // position.
    const std::vector<int> cuts[] = {{int(stream.size())}, {1}, {3}, {7}, {2, 9, 4}};
    for (const auto &cut : cuts) {
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        CrsfAdapter crsf(writer);
        std::vector<int> lastBytes; // offset of each frame's last byte
        // Offsets count from 0: the first frame ends at 2 + 6 - 1 = 7, the second at 13, and the
        // third, after three noise bytes, at 28.
        lastBytes.push_back(2 + int(a.size()) - 1);
        lastBytes.push_back(lastBytes.back() + int(b.size()));
        lastBytes.push_back(lastBytes.back() + 3 + int(c.size()));
        int pos = 0;
        size_t k = 0;
        while (pos < stream.size()) {
            const int n = std::min<int>(cut[k++ % cut.size()], int(stream.size()) - pos);
            crsf.handleRawData(stream.mid(pos, n));
            pos += n;
            SCOPED_TRACE(pos);
            // The equality works in both directions: the value must be absent until the last byte
            // has been fed, and present as soon as that call returns. A decoder that waits for the
            // following block fails here.
            EXPECT_EQ(record.airSpeed() != 0.0, pos > lastBytes[0]);
            EXPECT_EQ(record.verticalSpeed() != 0.0, pos > lastBytes[1]);
            EXPECT_EQ(record.batteryVoltage() != 0.0, pos > lastBytes[2]);
        }
        EXPECT_DOUBLE_EQ(record.airSpeed(), 36.0);
        EXPECT_DOUBLE_EQ(record.verticalSpeed(), -1.2);
        EXPECT_EQ(record.batteryLevel(), 77);
        EXPECT_EQ(crsf.bufferedBytes(), 0);
    }
}

TEST_F(CrsfTest, DecodesEveryCompleteFrameOfABlock) {
    QSignalSpy voltages(&data, &TelemetryData::batteryVoltageChanged);
    QByteArray block = crsfFrame(0x07, be16(150)) + crsfFrame(0x0A, be16(720));
    for (int v = 100; v < 103; ++v)
        block += crsfFrame(0x08, be16(v) + be16(0) + bytes({0, 0, 0, 50}));
    feed(block);
    EXPECT_DOUBLE_EQ(data.verticalSpeed(), 1.5);
    EXPECT_DOUBLE_EQ(data.airSpeed(), 72.0);
    // The voltages 10.0, 10.1 and 10.2 differ, so each decoded frame shows up as its own change.
    // The final value alone would not reveal a skipped frame.
    EXPECT_EQ(voltages.count(), 3);
    EXPECT_DOUBLE_EQ(data.batteryVoltage(), 10.2);
    EXPECT_EQ(adapter.bufferedBytes(), 0);
}

TEST_F(CrsfTest, LongBurstLosesNoFrame) {
    // 40 battery frames (480 bytes) in one block, far beyond the 128-byte buffer, with noise.
    QSignalSpy voltages(&data, &TelemetryData::batteryVoltageChanged);
    QByteArray block;
    for (int v = 100; v < 140; ++v) {
        block += crsfFrame(0x08, be16(v) + be16(0) + bytes({0, 0, 0, 50}));
        // Adds 90 noise bytes after 105, 112, 119, 126 and 133, which makes the block 480 + 450 =
        // 930 bytes. The adapter must therefore decode and free space while it is still taking in
        // the same block.
        if (v % 7 == 0)
            block += QByteArray(90, '\x55');
    }
    feed(block);
    EXPECT_EQ(voltages.count(), 40);
    EXPECT_DOUBLE_EQ(data.batteryVoltage(), 13.9);
    EXPECT_LE(adapter.bufferedBytes(), CrsfAdapter::kBufferCapacity);
}

TEST_F(CrsfTest, FrameSearchSkipsBadCandidates) {
    const QByteArray good = crsfFrame(0x0A, be16(360));
    QByteArray badCrc = crsfFrame(0x07, be16(100));
    // Flipping one bit of the checksum leaves sync, length and type plausible, so the CRC is the
    // sole reason to reject this frame.
    badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 0x01);
    // A CRSF frame is at most 64 bytes including sync and length, so the largest valid length byte
    // is 62. The filler contains no sync byte, which leaves the good frame as the next candidate.
    QByteArray tooLong = bytes({0xC8, 63}) + QByteArray(63, '\x11');

    feed(badCrc + tooLong + good);
    EXPECT_DOUBLE_EQ(data.airSpeed(), 36.0);
    EXPECT_EQ(data.verticalSpeed(), 0.0);
    EXPECT_EQ(adapter.bufferedBytes(), 0) << "everything up to the good frame's CRC is removed";

    // A length byte of 1 (type only, no room for a CRC) is never a frame either.
    TelemetryWriter otherWriter;
    TelemetryData &other = otherWriter.data();
    CrsfAdapter crsf(otherWriter);
    // If the length of 1 were taken as a real frame, the search could lose its place and miss the
    // good frame that starts right behind the type byte.
    crsf.handleRawData(bytes({0xC8, 1, 0x0A}) + good + QByteArray(20, '\0'));
    EXPECT_DOUBLE_EQ(other.airSpeed(), 36.0);
}

TEST_F(CrsfTest, StraySyncHoldsUpDecodingUntilItsLengthIsBuffered) {
    const QByteArray good = crsfFrame(0x0A, be16(360));
    // A length byte of 60 announces 62 bytes in all, counting sync and length. This block brings 2
    // + 6 + 20 = 28 of them, so the candidate cannot be judged yet and the good frame inside it
    // has to wait.
    feed(bytes({0xC8, 60}) + good + QByteArray(20, '\0'));
    EXPECT_EQ(data.airSpeed(), 0.0) << "waits for 62 bytes after the stray sync";
    feed(QByteArray(61 - (2 + good.size() + 20), '\0')); // 61 bytes: one short
    EXPECT_EQ(data.airSpeed(), 0.0);
    // The 62nd byte completes the candidate. Once it is rejected, the search resumes inside the
    // bytes already buffered and finds the good frame there.
    feed(bytes({0}));
    EXPECT_DOUBLE_EQ(data.airSpeed(), 36.0);
}

// ArduPilot's passthrough packets as the words it packs (bit fields of the data word).
uint32_t apStatus(int modePlusOne, bool flying, bool armed) {
    // The mode number is stored plus one in the low bits, with flying at bit 7 and armed at bit 8.
    // ArduPlane's AUTO is mode 10, so callers pass 11.
    return uint32_t(modePlusOne) | at(flying, 7) | at(armed, 8);
}
uint32_t apVelocityYaw(int climbDms, int speedDms, int yawFifths, bool airspeedFlag = false) {
    // The climb rate is stored as a magnitude in bits 1 to 7 with its sign in bit 8: -3 dm/s packs
    // as 6 + 256 = 262. A magnitude above 127 would run into the sign bit.
    const uint32_t climb = uint32_t(std::abs(climbDms)) << 1 | at(climbDms < 0, 8);
    // The speed starts at bit 10 and the yaw at bit 17, so a speed above 127 dm/s would spill into
    // the yaw. Yaw is in steps of 0.2 degrees: 1400 is 280 degrees.
    return climb | at(uint32_t(speedDms), 10) | at(uint32_t(yawFifths), 17) | at(airspeedFlag, 28);
}

TEST_F(CrsfTest, ArduPilotFramesWithPassthroughActiveTakeEachValueFromItsBestSource) {
    // The frames ArduPlane sends in an AUTO flight, in its wire layouts, passthrough running.
    const QByteArray gps = crsfFrame(0x02, be32(-353632621) + be32(1491652301) + be16(745) /* 74.5 km/h */ +
                                               be16(9050) /* 90.5 deg */ + be16(1584) /* 584 m */ + bytes({16}));
    const QByteArray attitude = crsfFrame(0x1E, be16(873) + be16(-1745) + be16(-7854)); // yaw -45 deg
    const QByteArray battery =
        crsfFrame(0x08, be16(162) + be16(274) /* 27.4 A */ + bytes({0, 0x04, 0xB0}) + bytes({81}));
    const QByteArray vario = crsfFrame(0x07, be16(-260)); // -2.6 m/s
    const QByteArray mode = crsfFrame(0x21, QByteArray("AUTO") + bytes({0}));
    const QByteArray status = apSingle(0x5001, apStatus(11, true, true));       // AUTO, flying, armed
    const QByteArray velocity = apSingle(0x5005, apVelocityYaw(-3, 115, 1400)); // air 11.5 m/s, yaw 280
    // Both angles are offset to stay unsigned, in steps of 0.2 degrees: 900 / 5 - 180 is a roll of
    // 0, and 450 / 5 - 90 is a pitch of 0.
    const QByteArray rollPitch = apSingle(0x5006, 900 | at(450, 11));           // level
    const QByteArray flags = apSingle(0x5007, 3 | at(6, 24));                   // feature flags
    // The altitude is a two-digit number with a power of ten, in decimetres: 58 x 10^2 is 5800 dm,
    // or 580 m. The low bits hold 9 satellites and the 12 becomes an HDOP of 1.2. The values
    // differ from the GPS frame on purpose, so the source of each result can be told.
    const QByteArray gpsStatus = apSingle(0x5002, 9 | at(3, 4) | at(12, 7) | at(58, 24) | at(2, 22)); // 580 m
    const QByteArray batt1 = apSingle(0x5003, 160 | at(1, 10) | at(0, 9) | at(1300, 17));             // 0.1 A, stale

    // Set beforehand so that the 0x5007 packet, which carries the value 3, can be shown not to
    // overwrite the waypoint total.
    writer.setTotalWaypoints(6);
    // In order: passthrough opens the window, then the standard frames, then more packets that
    // carry (coarser, older) copies of the same quantities.
    feed(status + gps + attitude + battery + vario + mode + velocity + rollPitch + flags + gpsStatus + batt1);
    ASSERT_TRUE(adapter.isPassthroughActive());

    EXPECT_DOUBLE_EQ(data.groundSpeed(), 74.5);
    EXPECT_DOUBLE_EQ(data.heading(), 90.5);
    EXPECT_DOUBLE_EQ(data.absoluteAltitude(), 584.0) << "1 m from the GPS frame, not 580 from 0x5002";
    EXPECT_EQ(data.satelliteCount(), 16);
    // Attitude: the newest of frame and packets, here the packets that came after the frame.
    EXPECT_DOUBLE_EQ(data.yaw(), 280.0) << "from 0x5005, newer than the attitude frame";
    EXPECT_DOUBLE_EQ(data.pitch(), 0.0) << "from 0x5006, newer than the attitude frame";
    EXPECT_DOUBLE_EQ(data.roll(), 0.0);
    EXPECT_DOUBLE_EQ(data.current(), 27.4);
    EXPECT_DOUBLE_EQ(data.batteryVoltage(), 16.2);
    EXPECT_EQ(data.batteryLevel(), 81) << "from the battery frame, without waiting for a capacity";
    EXPECT_EQ(data.usedMah(), 1200);
    EXPECT_DOUBLE_EQ(data.verticalSpeed(), -2.6) << "from the vario frame, not 0x5005";
    EXPECT_NEAR(data.airSpeed(), 41.4, 1e-9) << "11.5 m/s from 0x5005";
    EXPECT_EQ(data.landedState(), QStringLiteral("IN_AIR"));
    EXPECT_EQ(data.flightMode(), QStringLiteral("AUTO"));
    EXPECT_TRUE(data.armed()) << "the flight-mode frame is ignored while passthrough runs";
    EXPECT_EQ(data.totalWaypoints(), 6);
    EXPECT_DOUBLE_EQ(data.hdop(), 1.2);
    EXPECT_EQ(adapter.batteryVoltage(), std::optional<double>(16.0)) << "the detection vote still reads 0x5003";

    // An attitude frame after the packets wins in its turn.
    feed(attitude);
    // The frame's signed -45 degrees is stored as 315. Pitch and roll come from 873 and -1745,
    // about 5 and -10 degrees.
    EXPECT_NEAR(data.yaw(), 315.0, 0.01);
    EXPECT_NEAR(data.pitch(), 5.0, 0.01);
    EXPECT_NEAR(data.roll(), -10.0, 0.01);

    // The standard frames stop (an older ArduPilot, or a lost sensor): the packets take over
    // once the frames are stale.
    clock.clock.advance(ApCustomTelemetryHandler::kStandardFrameFreshMs + 1);
    // No standard frame is repeated here, so every value expected below must come from the
    // packets, though the same packets lost to the frames earlier. The climb rate of -3 dm/s now
    // shows as -0.3 m/s.
    feed(velocity + rollPitch + gpsStatus + batt1);
    EXPECT_DOUBLE_EQ(data.yaw(), 280.0);
    EXPECT_DOUBLE_EQ(data.pitch(), 0.0);
    EXPECT_DOUBLE_EQ(data.verticalSpeed(), -0.3);
    EXPECT_DOUBLE_EQ(data.absoluteAltitude(), 580.0);
    EXPECT_EQ(data.satelliteCount(), 9);
    EXPECT_DOUBLE_EQ(data.current(), 0.1);
    EXPECT_EQ(data.usedMah(), 1300);
}

// ArduPlane's rates: the attitude frame about every 1.25 s (0.8 Hz), the roll/pitch and yaw
// packets every 100 ms. Between attitude frames the record follows the packets: it holds the
// vehicle's attitude at the newest frame of either kind.
TEST_F(CrsfTest, AttitudeFollowsPassthroughBetweenSlowAttitudeFrames) {
    // The vehicle rolls from -30 to +20 degrees, pitches down and turns over 5 s.
    auto roll = [](int64_t ms) { return -30.0 + ms / 100.0; };
    auto pitch = [](int64_t ms) { return 8.0 - ms / 500.0; };
    auto yaw = [](int64_t ms) { return std::fmod(350.0 + ms / 50.0, 360.0); };
    // Units of the attitude frame: 30 degrees becomes 5236. Rounding costs at most about 0.003
    // degrees, within the 0.01 tolerance used below.
    auto radians = [](double degrees) { return int(std::lround(degrees * std::numbers::pi / 180.0 * 10000)); };
    // On the 100 ms grid the roll moves by 1 degree, the pitch by 0.2 and the yaw by 2, all
    // multiples of a packet step. The packets are therefore exact there and need no wider
    // tolerance.
    auto fifths = [](double degrees) { return uint32_t(std::lround(degrees * 5)); };

    int attitudeFrames = 0;
    int64_t newest = 0; // when the newest frame of either kind was sent
    for (int64_t ms = 0; ms <= 5000; ms += 50) {
        SCOPED_TRACE(ms);
        if (ms > 0)
            clock.clock.advance(50);
        if (ms % 1250 == 0) {
            // The frame's angles are signed 16-bit numbers: 180 degrees is 31416 and fits, while
            // 350 degrees would be about 61087 and would not. Angles past 180 are therefore sent
            // as negative ones.
            const double signedYaw = yaw(ms) > 180 ? yaw(ms) - 360 : yaw(ms);
            feed(crsfFrame(0x1E, be16(radians(pitch(ms))) + be16(radians(roll(ms))) + be16(radians(signedYaw))));
            ++attitudeFrames;
            // At 1250 and 3750 ms no packet is due, so the attitude frame alone must move the
            // record. At 0, 2500 and 5000 ms both kinds are sent with the same attitude.
            newest = ms;
        }
        if (ms % 100 == 0) {
            feed(apSingle(0x5006, fifths(roll(ms) + 180) | at(fifths(pitch(ms) + 90), 11)));
            feed(apSingle(0x5005, apVelocityYaw(0, 100, int(fifths(yaw(ms))))));
            newest = ms;
        }
        // Every quantity is the vehicle's at the newest frame of either kind, never older.
        EXPECT_NEAR(data.roll(), roll(newest), 0.01);
        EXPECT_NEAR(data.pitch(), pitch(newest), 0.01);
        EXPECT_NEAR(data.yaw(), yaw(newest), 0.01);
    }
    // Frames go out at 0, 1250, 2500, 3750 and 5000 ms. The count guards against a changed step
    // size that would silently leave the attitude frame out of the comparison.
    EXPECT_EQ(attitudeFrames, 5);
    EXPECT_TRUE(adapter.isPassthroughActive());
}

TEST_F(CrsfTest, PassthroughWindowLogsItsEnd) {
    LogCapture log;
    const QByteArray mode = crsfFrame(0x21, QByteArray("FBWA") + bytes({0}));
    feed(apSingle(0x5005, 0)); // any passthrough frame opens the window
    EXPECT_TRUE(adapter.isPassthroughActive());
    feed(mode);
    EXPECT_EQ(data.flightMode(), QStringLiteral("UNKNOWN"));
    clock.clock.advance(5000); // exactly 5 s: still inside the window
    // Standard frames do not extend the window; its age is measured from the passthrough packet.
    // Otherwise the next step would not reach the end of it.
    feed(mode);
    EXPECT_EQ(data.flightMode(), QStringLiteral("UNKNOWN"));
    EXPECT_TRUE(log.records.isEmpty());
    // Six seconds have now passed since the packet. The next mode frame must be applied itself,
    // not merely reopen the way for later ones.
    clock.clock.advance(1000);
    feed(mode);
    EXPECT_FALSE(adapter.isPassthroughActive());
    EXPECT_EQ(data.flightMode(), QStringLiteral("FBWA"));
    // Comparing the whole list requires exactly this text and exactly one record, so the end of
    // the window may not be logged twice.
    EXPECT_EQ(log.records, QStringList{QStringLiteral("AP 自定义遥测超时，重新启用标准 CRSF 遥测类型")});
}

TEST_F(CrsfTest, PassthroughBatteryVoltageWinsTheVote) {
    feedAndFlush(crsfFrame(0x08, be16(120) + be16(0) + bytes({0, 0, 0, 50})));
    EXPECT_EQ(adapter.batteryVoltage(), std::optional<double>(12.0));
    // The packet's 168 is in tenths of a volt, like the frame's 120. The reported voltage must
    // move from 12.0 to 16.8 although the battery frame is still recent on the unmoved clock.
    feedAndFlush(apSingle(0x5003, 168));
    EXPECT_EQ(adapter.batteryVoltage(), std::optional<double>(16.8));
}

TEST_F(CrsfTest, AcceptsEverySyncByte) {
    for (uint8_t sync : {0xC8, 0xEA, 0xEC, 0xEE}) {
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        CrsfAdapter crsf(writer);
        // Each frame is fed without padding, so it must also be decoded when nothing follows its
        // CRC.
        crsf.handleRawData(crsfFrame(0x0A, be16(360), sync));
        EXPECT_DOUBLE_EQ(record.airSpeed(), 36.0) << int(sync);
    }
}

TEST(CrsfRssi, PercentFromDbm) {
    // The scale is linear from -120 dBm (0) to -30 dBm (100) and clamped outside: -70 gives 50 /
    // 90, or 55.6, rounded to 56. The pairs around both ends pin down the rounding and the
    // clamping.
    const std::pair<int, int> cases[] = {{-25, 100}, {-30, 100}, {-31, 99}, {-70, 56}, {-119, 1}, {-120, 0}, {-255, 0}};
    for (auto [dbm, percent] : cases)
        EXPECT_EQ(CrsfAdapter::convertRssiToPercentage(dbm), percent) << dbm;
}

TEST(CrsfOperations, UnsupportedOperationsAnswerAsDocumented) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    CrsfAdapter adapter(writer);
    // Waiting rethrows the stored exception. Another exception type is not caught and so fails the
    // test, and a future that completes normally yields false.
    auto fails = [](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (const UnimplementedOperation &) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(fails(adapter.setParameter(QStringLiteral("X"), 1)));
    EXPECT_TRUE(fails(adapter.goLocation(QGeoCoordinate(1, 2))));
    EXPECT_TRUE(fails(adapter.acceptMagCalibration()));
    EXPECT_TRUE(fails(adapter.startBoardLevelCalibration()));
    EXPECT_TRUE(fails(adapter.startAirspeedCalibration()));
    // Refused like every other operation (they used to complete without sending anything).
    EXPECT_TRUE(fails(adapter.startMagCalibration()));
    EXPECT_TRUE(fails(adapter.requestParameter(QStringLiteral("X"))));
    int calls = 0;
    EXPECT_TRUE(fails(adapter.requestParameters([&](int, int) { ++calls; })));
    // A refused download must not report progress, since a caller could take the callback as a
    // sign that a transfer has begun.
    EXPECT_EQ(calls, 0);
    // The upload returns a QFuture<bool>, which does not convert implicitly to the QFuture<void>
    // that fails() takes, so it is checked directly.
    EXPECT_THROW(adapter.uploadMission().waitForFinished(), UnimplementedOperation);
}

} // namespace
