/*
 * Builds MAVLink frames by hand, passes them to an adapter as if a vehicle had sent them, and
 * checks what comes out. Results show up in three places: the telemetry record behind the writer,
 * the frames the adapter puts on the link, and the adapter's own getters. The fixture starts its
 * adapter before each test, since input that comes earlier has no effect. Handling is synchronous,
 * so a test reads the record straight after handing a frame in. Tests with a time limit swap in a
 * manual clock and move it by hand, and several tests rely on state left by an earlier frame, so
 * the order of messages matters.
 */
#include "mavlink_test_support.h"

#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/mavlink_adapter.h"

#include "mavlink/enums.h"
#include "mavlink/messages.h"
#include "mavlink/parser.h"
#include "reactive/scheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

using namespace mavlink;

constexpr double kPiForTest = 3.141592653589793;

// Members are built in the order they are declared, and that order carries the wiring: data is a
// reference into writer, and adapter is constructed from both writer and sent.link(). Moving
// adapter above either of them would hand it objects not yet constructed.
class MavlinkAdapterTest : public ::testing::Test {
protected:
    // Waiting here makes the adapter ready before the test body runs. A test must not call init()
    // on this adapter again, because a second call throws.
    void SetUp() override { adapter.init().waitForFinished(); }

    // Frames come from system 1, component 1 unless told otherwise. Component 1 is the one the
    // adapter listens to, so tests about other senders pass their own ids.
    template <typename M>
    void receive(const M &m, uint8_t systemId = 1, uint8_t componentId = 1) {
        adapter.handleRawData(vehicleFrame(m, systemId, componentId));
    }

    // Counts the notifications of one record signal.
    template <typename Signal>
    int *count(Signal signal) {
        // Each counter has its own heap allocation, so the pointer handed to the test and to the
        // lambda stays valid when a later call makes the vector grow.
        counters.push_back(std::make_unique<int>(0));
        int *c = counters.back().get();
        QObject::connect(&data, signal, &data, [c] { ++*c; });
        return c;
    }

    SentFrames sent;
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    MavlinkAdapter adapter{writer, sent.link()};
    std::vector<std::unique_ptr<int>> counters;
};

// The top bit of baseMode is the armed flag: 0x81 reads as armed, 0x01 as disarmed. The default
// systemStatus is non-zero because the adapter skips a heartbeat whose status is 0.
Heartbeat heartbeat(uint32_t customMode, uint8_t baseMode, uint8_t systemStatus = 4) {
    Heartbeat h;
    h.type = 1;
    h.autopilot = 3;
    h.custom_mode = customMode;
    h.base_mode = baseMode;
    h.system_status = systemStatus;
    h.mavlink_version = 3;
    return h;
}

// Arguments are in wire units: 16800 is 16.8 V and 1000 is 10 A. The load is in tenths of a
// percent, so the fixed 523 shows up as 52 in the record.
SysStatus sysStatus(uint16_t millivolts, int16_t centiamps, int8_t remaining, uint32_t health = 0x0F) {
    SysStatus s;
    s.voltage_battery = millivolts;
    s.current_battery = centiamps;
    s.battery_remaining = remaining;
    s.onboard_control_sensors_health = health;
    s.load = 523;
    return s;
}

// The length is passed separately because the texts may hold NUL bytes in the middle, where a
// string function would stop. Shorter texts are padded with zeros; one of N bytes or more fills
// the array and leaves no terminator.
template <size_t N>
std::array<char, N> chars(const char *text, size_t length) {
    std::array<char, N> a{};
    std::memcpy(a.data(), text, std::min(length, N));
    return a;
}

TEST_F(MavlinkAdapterTest, HeartbeatSetsIdentityModeArmingAndLandedState) {
    receive(heartbeat(5, 0x81, 0)); // system_status 0: ignored entirely
    EXPECT_EQ(data.vehicleType(), "Unknown");
    EXPECT_EQ(data.flightMode(), "UNKNOWN");

    // No EXTENDED_SYS_STATE has arrived yet, so the landed state written along with the mode is
    // still UNKNOWN.
    receive(heartbeat(5, 0x81));
    EXPECT_EQ(data.vehicleType(), "ArduPlane");
    EXPECT_EQ(data.autopilotType(), "ArduPilot");
    EXPECT_EQ(data.softwareName(), "ArduPlane");
    EXPECT_EQ(data.flightMode(), "FBWA");
    EXPECT_TRUE(data.armed());
    EXPECT_EQ(data.landedState(), "UNKNOWN");
    EXPECT_EQ(adapter.lastFlightMode(), QStringLiteral("FBWA"));

    // Custom mode 9 has no name: mode, arming and landed state keep their values.
    ExtendedSysState ess;
    ess.landed_state = 2;
    receive(ess);
    // Written straight to the record, behind the adapter's back, so that the record says ON_GROUND
    // while the adapter still remembers IN_AIR. The two heartbeats below can then be told apart:
    // one must leave ON_GROUND alone, the other must bring IN_AIR back.
    writer.setLandedState(QStringLiteral("ON_GROUND"));
    receive(heartbeat(9, 0x01));
    EXPECT_EQ(data.flightMode(), "FBWA");
    EXPECT_TRUE(data.armed());
    EXPECT_EQ(data.landedState(), "ON_GROUND");

    // A known mode applies all three; the landed state comes from the last EXTENDED_SYS_STATE.
    receive(heartbeat(10, 0x01));
    EXPECT_EQ(data.flightMode(), "Auto");
    EXPECT_FALSE(data.armed());
    EXPECT_EQ(data.landedState(), "IN_AIR");
}

TEST_F(MavlinkAdapterTest, OnlyTheAutopilotComponentIsHeardAndItsSystemBecomesTheTarget) {
    receive(heartbeat(5, 0x81), 9, 0);   // a ground station
    receive(heartbeat(5, 0x81), 9, 191); // a companion computer
    EXPECT_EQ(data.flightMode(), "UNKNOWN");
    // The target is still its initial 1, not 9: frames from other components are dropped before
    // they can redirect commands.
    EXPECT_EQ(adapter.targetSystemId(), 1);

    Vibration v; // any message from component 1 sets the target, handled or not
    receive(v, 7, 1);
    EXPECT_EQ(adapter.targetSystemId(), 7);
    adapter.setArmed(true);
    ASSERT_EQ(sent.frames.size(), 1);
    // The MAVLink 2 header takes 10 bytes. In the COMMAND_LONG payload, seven floats (28 bytes)
    // and the 16-bit command come before target_system, which puts it at payload offset 30.
    EXPECT_EQ(uint8_t(sent.frames[0][10 + 30]), 7); // COMMAND_LONG target_system
    receive(SysStatus{}, 3, 1);
    EXPECT_EQ(adapter.targetSystemId(), 3); // the last accepted frame wins
}

TEST_F(MavlinkAdapterTest, TransferAnswersAddressedToAnotherStationAreIgnored) {
    auto sentOfId = [this](uint32_t id) {
        int n = 0;
        // The message id sits in header bytes 7 to 9, low byte first. The size check keeps the
        // indexing within short frames.
        for (const QByteArray &f : sent.frames)
            n += f.size() > 9 && (uint8_t(f[7]) | uint8_t(f[8]) << 8 | uint8_t(f[9]) << 16) == id;
        return n;
    };
    int acks = 0;
    QObject::connect(&adapter, &ProtocolAdapter::commandAcknowledged, &adapter, [&acks] { ++acks; });
    // The download has to be open before the counts arrive. Without it no item would be requested
    // for any target, and the zero expected below would prove nothing.
    adapter.requestMissionList();
    for (uint8_t target : {uint8_t(254), uint8_t(7)}) { // other stations' transfers and commands
        MissionCount count;
        count.count = 2;
        count.target_system = target;
        receive(count);
        CommandAck ack;
        ack.command = 400;
        ack.target_system = target;
        receive(ack);
    }
    EXPECT_EQ(sentOfId(MissionRequestInt::kId), 0);
    EXPECT_EQ(acks, 0);
    for (uint8_t target : {uint8_t(255), uint8_t(0)}) { // ours, and from senders that leave it unset
        CommandAck ack;
        ack.command = 400;
        ack.target_system = target;
        receive(ack);
    }
    EXPECT_EQ(acks, 2);
    // The same count as before, now addressed to station 255, starts the transfer. That shows the
    // earlier ones were passed over for their address alone. Only one request goes out although
    // two items are announced: the next waits for the first item.
    MissionCount count;
    count.count = 2;
    count.target_system = 255;
    receive(count);
    EXPECT_EQ(sentOfId(MissionRequestInt::kId), 1);
}

TEST_F(MavlinkAdapterTest, SysStatusBatteryLoadAndSensorHealth) {
    // The getter is empty until a SYS_STATUS has been received, so "not known yet" differs from 0
    // V.
    EXPECT_FALSE(adapter.batteryVoltage());
    int *healthNotes = count(&TelemetryData::sensorHealthChanged);
    // 0x2B is binary 101011: bits 0, 1, 3 and 5 are set, for gyro, accelerometer, pressure and
    // GPS. Bit 2, the magnetometer, is clear. The cell voltage is the pack voltage over four
    // cells: 16.8 / 4 = 4.2.
    receive(sysStatus(16800, 1000, 50, 0x2B));
    EXPECT_DOUBLE_EQ(*adapter.batteryVoltage(), 16.8);
    EXPECT_DOUBLE_EQ(data.batteryVoltage(), 16.8);
    EXPECT_DOUBLE_EQ(data.cellVoltage(), 4.2);
    EXPECT_DOUBLE_EQ(data.current(), 10.0);
    EXPECT_EQ(data.batteryLevel(), 50);
    EXPECT_EQ(data.cpuLoad(), 52);
    EXPECT_DOUBLE_EQ(data.systemVoltage(), 16.8);
    const QVariantMap expected = {
        {"3D_GYRO", true}, {"3D_ACCEL", true}, {"3D_MAG", false}, {"ABSOLUTE_PRESSURE", true}, {"GPS", true}};
    EXPECT_EQ(data.sensorHealth(), expected);
    EXPECT_EQ(*healthNotes, 1);

    receive(sysStatus(16800, 1000, -1, 0x2B)); // same flags: nobody is told
    EXPECT_EQ(*healthNotes, 1);
    EXPECT_EQ(data.batteryLevel(), -1);
    // 0x0B is 0x2B without bit 5, so only the GPS entry changes.
    receive(sysStatus(16800, 1000, 50, 0x0B)); // GPS unhealthy: listeners see the change
    EXPECT_EQ(*healthNotes, 2);
    EXPECT_FALSE(data.sensorHealth().value("GPS").toBool());

    SysStatus halfway = sysStatus(0, 0, 0);
    halfway.load = 525; // 52.5 % rounds up
    receive(halfway);
    EXPECT_EQ(data.cpuLoad(), 53);
}

TEST_F(MavlinkAdapterTest, RcChannelsAndSignalStrength) {
    RcChannelsRaw raw;
    // RC_CHANNELS_RAW values outside 800 to 2100 are stored as 0. Channels 1 and 3 lie just beyond
    // the limits on either side, channels 4 and 5 exactly on them, which shows that both ends are
    // included. Channel n lands at index n - 1, and the list is filled up to sixteen entries.
    raw.chan1_raw = 2200;
    raw.chan2_raw = 1500;
    raw.chan3_raw = 799;
    raw.chan4_raw = 800;
    raw.chan5_raw = 2100;
    raw.rssi = 254;
    receive(raw);
    std::vector<int> expected(16, 0);
    expected[1] = 1500;
    expected[3] = 800;
    expected[4] = 2100;
    EXPECT_EQ(data.rcChannels().items(), expected);
    EXPECT_EQ(data.rssi(), 100);
    EXPECT_EQ(data.rcSignal(), 100);

    struct Case {
        uint8_t rssi;
        int expected;
    };
    // The order of the cases matters. 127 of 254 gives 50 %, then 0 and 255 must leave that 50
    // standing, since neither counts as a reading. Last, 1 of 254 is 0.4 % and becomes 0, so a
    // real reading can still bring the value down to 0.
    for (const Case c : {Case{127, 50}, Case{0, 50}, Case{255, 50}, Case{1, 0}}) {
        raw.rssi = c.rssi;
        receive(raw);
        EXPECT_EQ(data.rssi(), c.expected) << int(c.rssi);
    }

    RcChannels all; // sixteen channels, unfiltered
    // The same 2200 that RC_CHANNELS_RAW turned into 0 is kept here, as is 700. Channel 17 is set
    // only to show that the list stops at sixteen.
    all.chan1_raw = 2200;
    all.chan16_raw = 700;
    all.chan17_raw = 1500;
    all.rssi = 127;
    receive(all);
    ASSERT_EQ(data.rcChannels().size(), 16);
    EXPECT_EQ(data.rcChannels().at(0), 2200);
    EXPECT_EQ(data.rcChannels().at(15), 700);
}

TEST_F(MavlinkAdapterTest, RadioStatusLinkQuality) {
    struct Case {
        uint8_t rssi, remrssi;
        uint16_t rxerrors, fixed;
        int rssiPercent, quality;
    };
    // Quality is the share of fixed among fixed and rxerrors: 3 of 4 is 75 %, and with both at 0
    // it is 0 rather than a division by zero. In the last case remrssi is 0 and the rssi of 10 is
    // not taken over; the 100 expected is what the case before left, so keep these in order.
    const Case cases[] = {{127, 10, 1, 3, 50, 75}, {254, 1, 0, 0, 100, 0}, {10, 0, 0, 5, 100, 100}};
    for (const Case &c : cases) {
        RadioStatus r;
        r.rssi = c.rssi;
        r.remrssi = c.remrssi;
        r.rxerrors = c.rxerrors;
        r.fixed = c.fixed;
        receive(r);
        EXPECT_EQ(data.rssi(), c.rssiPercent);
        EXPECT_EQ(data.linkQuality(), c.quality);
        EXPECT_EQ(data.signalStrength(), c.quality);
    }
}

TEST_F(MavlinkAdapterTest, VfrHudSpeedsInKilometresPerHour) {
    VfrHud h;
    h.groundspeed = 10;
    h.airspeed = 12.5f;
    h.heading = 271;
    h.climb = -1.5f;
    h.throttle = 64;
    receive(h);
    // Metres per second times 3.6: 10 becomes 36 and 12.5 becomes 45. The general speed follows
    // the ground speed, not the airspeed, and the climb rate stays in metres per second.
    EXPECT_DOUBLE_EQ(data.groundSpeed(), 36);
    EXPECT_DOUBLE_EQ(data.speed(), 36);
    EXPECT_DOUBLE_EQ(data.airSpeed(), 45);
    EXPECT_DOUBLE_EQ(data.heading(), 271);
    EXPECT_DOUBLE_EQ(data.verticalSpeed(), -1.5);
    EXPECT_EQ(data.throttle(), 64);

    Attitude a; // pitch and roll in degrees; yaw follows the VFR_HUD heading
    a.pitch = float(kPiForTest / 6);
    a.roll = -float(kPiForTest / 4);
    // One radian would be about 57 degrees, so the 271 expected below can only have come from the
    // heading.
    a.yaw = 1;
    receive(a);
    EXPECT_NEAR(data.pitch(), 30, 1e-5);
    EXPECT_NEAR(data.roll(), -45, 1e-5);
    EXPECT_DOUBLE_EQ(data.yaw(), 271);
}

TEST_F(MavlinkAdapterTest, GpsRawIntKeepsTheLastNonZeroCourse) {
    int *cogNotes = count(&TelemetryData::courseOverGroundChanged);
    GpsRawInt g;
    g.cog = 0; // no course yet: nothing set
    g.fix_type = 3;
    g.satellites_visible = 11;
    // Dilution values arrive in hundredths (150 is 1.5) and altitude in millimetres (123456 is
    // 123.456 m).
    g.eph = 65535;
    g.epv = 150;
    g.alt = 123456;
    receive(g);
    EXPECT_EQ(*cogNotes, 0);
    EXPECT_EQ(data.gpsFixType(), "3D_FIX");
    EXPECT_EQ(data.satelliteCount(), 11);
    EXPECT_DOUBLE_EQ(data.hdop(), 655.35);
    EXPECT_DOUBLE_EQ(data.vdop(), 1.5);
    EXPECT_DOUBLE_EQ(data.absoluteAltitude(), 123.456);

    g.cog = 9000;
    receive(g);
    // After a course of 90 degrees, a 0 is taken as "no course" and leaves the 90 in place, while
    // the fix type of the same message is still applied; 9 has no name and reads UNKNOWN.
    g.cog = 0;
    g.fix_type = 9;
    receive(g);
    EXPECT_DOUBLE_EQ(data.courseOverGround(), 90);
    EXPECT_EQ(data.gpsFixType(), "UNKNOWN");
}

TEST_F(MavlinkAdapterTest, GlobalPositionNeedsBothCoordinates) {
    GlobalPositionInt p;
    p.lat = 473977419;
    p.lon = 85455938;
    p.relative_alt = 12345;
    receive(p);
    EXPECT_DOUBLE_EQ(data.position().latitude(), 47.3977419);
    EXPECT_DOUBLE_EQ(data.position().longitude(), 8.5455938);
    // A zero latitude rejects the whole coordinate pair, but not the message: the altitude below
    // still moves to -2.5 m.
    p.lat = 0;
    p.relative_alt = -2500;
    receive(p);
    EXPECT_DOUBLE_EQ(data.position().latitude(), 47.3977419);
    EXPECT_DOUBLE_EQ(data.relativeAltitude(), -2.5);
}

// ArduPlane's HOME_POSITION: position and altitude set, NaN in the quaternion and the approach
// vector it does not fill. Home and the distance to it follow; a message without a home changes
// nothing.
TEST_F(MavlinkAdapterTest, HomePositionWithNanFieldsSetsHome) {
    // Installed before the first fix arrives, so that the interval between home requests is
    // measured on this clock.
    sv::ScopedManualClock clock;
    // Home requests (COMMAND_LONG REQUEST_MESSAGE for HOME_POSITION) among the frames sent.
    auto homeRequests = [this] {
        // Parses all the frames sent so far with a fresh parser on each call, so the result is a
        // running total: the expectations go 1, 1, 2 and stay at 2.
        int n = 0;
        mavlink::Parser parser;
        for (const QByteArray &f : sent.frames)
            parser.parse(std::span(reinterpret_cast<const uint8_t *>(f.constData()), size_t(f.size())),
                         [&](const mavlink::Frame &frame) {
                             if (frame.messageId != CommandLong::kId)
                                 return;
                             const auto c = decode<CommandLong>(frame);
                             // Command parameters travel as floats, so the message id is converted
                             // to float before comparing.
                             n += c.command == cmd::kRequestMessage && c.param1 == float(HomePosition::kId);
                         });
        return n;
    };
    // A 3D fix and no home yet: asked for, again only after a while.
    GpsRawInt fix;
    fix.fix_type = 3;
    receive(fix);
    EXPECT_EQ(homeRequests(), 1);
    clock.clock.advance(MavlinkAdapter::kHomeRequestIntervalMs - 1);
    receive(fix);
    EXPECT_EQ(homeRequests(), 1);
    clock.clock.advance(1);
    receive(fix);
    EXPECT_EQ(homeRequests(), 2);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    HomePosition h;
    h.latitude = -353632621;
    h.longitude = 1491652301;
    h.altitude = 584090; // mm above mean sea level
    h.x = 0.25f;
    h.y = -1.5f;
    h.z = 0.1f;
    h.q = {nan, nan, nan, nan};
    h.approach_x = h.approach_y = h.approach_z = nan;
    h.time_usec = 123456789;
    int *homeChanges = count(&TelemetryData::homePositionChanged);
    receive(h);
    EXPECT_DOUBLE_EQ(data.homePosition().latitude(), -35.3632621);
    EXPECT_DOUBLE_EQ(data.homePosition().longitude(), 149.1652301);
    EXPECT_DOUBLE_EQ(data.homeAltitude(), 584.09);
    EXPECT_EQ(*homeChanges, 1);

    // The aircraft 0.001 degrees of latitude north of home: about 111 m away.
    GlobalPositionInt p;
    // The latitude differs by 10000 units of 1e-7 degree, which is 0.001 degree. The 5 cm
    // tolerance is tight enough to tell the earth's ellipsoid from a sphere of 6371 km radius,
    // which would give about 111.19 m.
    p.lat = -353622621;
    p.lon = 1491652301;
    receive(p);
    EXPECT_NEAR(data.distance(), 110.96, 0.05);

    // Sent again unchanged: no news. A message without a home (0, 0) is ignored.
    receive(h);
    HomePosition unset;
    unset.q = h.q;
    receive(unset);
    EXPECT_EQ(*homeChanges, 1);
    EXPECT_DOUBLE_EQ(data.homePosition().latitude(), -35.3632621);

    // Home known: no more requests.
    clock.clock.advance(MavlinkAdapter::kHomeRequestIntervalMs);
    // A whole interval has passed, so the timer would allow another request; only the known home
    // holds it back.
    receive(fix);
    EXPECT_EQ(homeRequests(), 2);
}

// Time left = (BATT_CAPACITY - consumed) / current; no estimate without a capacity, a consumption
// or a current worth the name.
TEST_F(MavlinkAdapterTest, BatteryTimeLeftTable) {
    struct Case {
        const char *name;
        std::optional<float> capacityMah; // BATT_CAPACITY as the parameter list brought it
        int32_t consumedMah;
        int16_t centiamps;                   // BATTERY_STATUS current_battery; -1: not measured
        std::optional<int16_t> sysCentiamps; // SYS_STATUS current_battery before it, if any
        int expectedSeconds;
    };
    constexpr int none = TelemetryData::kNoEstimate;
    // First row worked through: 3300 - 500 leaves 2800 mAh, and 2800 / 11000 mA is 0.2545 h, or
    // 916 s. A battery used beyond its capacity gives 0, which is an estimate, and must not be
    // confused with none.
    const Case cases[] = {
        {"3,300 mAh, 500 used, 11 A: 15.3 min", 3300, 500, 1100, std::nullopt, 916},
        {"capacity unknown", std::nullopt, 500, 1100, std::nullopt, none},
        {"capacity 0", 0, 500, 1100, std::nullopt, none},
        {"current 0", 3300, 500, 0, std::nullopt, none},
        {"current near 0", 3300, 500, 5, std::nullopt, none},
        {"current not in the message: SYS_STATUS's", 3300, 500, -1, 1100, 916},
        {"current measured nowhere", 3300, 500, -1, std::nullopt, none},
        {"consumption not measured", 3300, -1, 1100, std::nullopt, none},
        {"used beyond the capacity", 3300, 3400, 1100, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new record and adapter for each case, hiding the fixture's writer. A capacity or
        // current remembered from the case before would otherwise give the "unknown" rows an
        // estimate.
        TelemetryWriter writer;
        TelemetryData &record = writer.data();
        MavlinkAdapter mav(writer);
        mav.init().waitForFinished();
        if (c.capacityMah) {
            ParamValue p;
            std::strncpy(p.param_id.data(), "BATT_CAPACITY", p.param_id.size());
            p.param_value = *c.capacityMah;
            p.param_type = 6;
            // One parameter out of an announced 1400 is enough: the estimate does not wait for the
            // list to be complete.
            p.param_count = 1400;
            p.param_index = 640;
            mav.handleRawData(vehicleFrame(p));
        }
        // Sent before BATTERY_STATUS, so the current is already known when that message leaves its
        // own at -1.
        if (c.sysCentiamps)
            mav.handleRawData(vehicleFrame(sysStatus(16000, *c.sysCentiamps, 83)));
        BatteryStatus b;
        b.current_consumed = c.consumedMah;
        b.current_battery = c.centiamps;
        b.temperature = 2550;
        b.battery_remaining = 83;
        mav.handleRawData(vehicleFrame(b));
        EXPECT_EQ(record.remainingFlightTime(), c.expectedSeconds);
        EXPECT_EQ(record.usedMah(), c.consumedMah);
        EXPECT_DOUBLE_EQ(record.batteryTemperature(), 25.5);
        EXPECT_EQ(mav.batteryRemaining(), 83);
    }
}

TEST_F(MavlinkAdapterTest, StatusTextTrimmingAndEmptyTexts) {
    struct Case {
        const char *bytes;
        size_t length;
        const char *expected; // nullptr: ignored
    };
    // A text ends at its first NUL and is then trimmed, so spaces around NULs leave nothing and
    // the message is dropped. Fifty characters fill the field with no terminator and must not be
    // read beyond it. The lone byte 0xB0 is not valid UTF-8 and comes out as the degree sign.
    const Case cases[] = {
        {"  PreArm: Compass not calibrated\0\0\0", 36, "PreArm: Compass not calibrated"},
        {"  \0\0  ", 6, nullptr},
        {"Ready to fly  \0\0", 16, "Ready to fly"},
        {"", 0, nullptr},
        {"12345678901234567890123456789012345678901234567890", 50,
         "12345678901234567890123456789012345678901234567890"},
        {"\xB0 deg\0", 6, "\u00B0 deg"},
    };
    for (const Case &c : cases) {
        const int before = data.statusMessages().size();
        Statustext s;
        s.severity = 4;
        s.text = chars<50>(c.bytes, c.length);
        receive(s);
        if (!c.expected) {
            EXPECT_EQ(data.statusMessages().size(), before) << c.bytes;
            // For an ignored text the record still shows the previous message, so there is nothing
            // more to compare.
            continue;
        }
        EXPECT_EQ(data.statusText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(data.statusSeverity(), 4);
        EXPECT_EQ(data.statusMessages().size(), before + 1);
    }
}

TEST_F(MavlinkAdapterTest, AutopilotVersionText) {
    AutopilotVersion v;
    // One byte per version part from the top: 04, 05, 07 give 4.5.7, and the lowest byte does not
    // appear in the text.
    v.flight_sw_version = 0x04050700;
    v.board_version = 1012;
    v.flight_custom_version = {'a', 'b', 'c', '1', '2', '3', '4', 0};
    receive(v);
    EXPECT_EQ(data.firmwareVersion(), "4.5.7");
    EXPECT_EQ(data.statusText(), QStringLiteral("飞控版本: 固件:4.5.7 硬件:1012 Git:abc1234"));
    EXPECT_EQ(data.statusSeverity(), 6);
}

TEST_F(MavlinkAdapterTest, CalibrationFeedback) {
    CommandLong c;
    c.command = 42429;
    // The position is cut to a whole number, not rounded, so 3.7 gives 3. Neither the other
    // command's 5 nor the NaN that follows may replace it.
    c.param1 = 3.7f;
    receive(c);
    EXPECT_EQ(data.accelCalPosition(), 3);
    c.command = 42428;
    c.param1 = 5;
    receive(c);
    c.command = 42429;
    c.param1 = std::nanf("");
    receive(c);
    EXPECT_EQ(data.accelCalPosition(), 3);

    MagCalProgress p;
    p.compass_id = 1;
    p.completion_pct = 42;
    // Only the last of the ten mask bytes is set, and to 0x80, so a list cut short or a byte read
    // as signed (-128) would be noticed.
    p.completion_mask[9] = 0x80;
    p.direction_y = -0.5f;
    receive(p);
    EXPECT_EQ(data.magCalProgress().value("completion_pct").toInt(), 42);
    EXPECT_EQ(data.magCalProgress().value("completion_mask").toList().size(), 10);
    EXPECT_EQ(data.magCalProgress().value("completion_mask").toList().at(9).toInt(), 0x80);
    EXPECT_DOUBLE_EQ(data.magCalProgress().value("direction_y").toDouble(), -0.5);

    MagCalReport r;
    r.cal_status = 4;
    r.fitness = 8.5f;
    r.ofs_z = -120;
    r.new_orientation = 6;
    receive(r);
    // A QVariantMap returns its keys in ascending order, so this list has to stay alphabetical.
    // Comparing it whole also catches a key too many.
    const QStringList keys = {"autosaved", "cal_status",      "compass_id",
                              "fitness",   "new_orientation", "ofs_x",
                              "ofs_y",     "ofs_z",           "orientation_confidence"};
    EXPECT_EQ(data.magCalReport().keys(), keys);
    EXPECT_EQ(data.magCalReport().value("cal_status").toInt(), 4);
    EXPECT_DOUBLE_EQ(data.magCalReport().value("ofs_z").toDouble(), -120);
}

TEST_F(MavlinkAdapterTest, LandedStateWindAndVibration) {
    struct Case {
        uint8_t state;
        const char *name;
    };
    for (const Case c : {Case{0, "UNDEFINED"}, Case{1, "ON_GROUND"}, Case{2, "IN_AIR"}, Case{3, "TAKING_OFF"},
                         Case{4, "LANDING"}, Case{5, "UNKNOWN"}}) {
        ExtendedSysState s;
        s.landed_state = c.state;
        receive(s);
        EXPECT_EQ(data.landedState(), c.name);
    }
    WindCov w;
    w.wind_x = -3;
    w.wind_y = -4;
    receive(w);
    EXPECT_DOUBLE_EQ(data.windSpeed(), 5);
    // The direction is atan2(y, x) in degrees, here atan2(-4, -3), and stays in the range -180 to
    // 180 instead of being shifted to 0 to 360.
    EXPECT_NEAR(data.windDirection(), -126.8698976, 1e-6);
    Vibration v;
    v.vibration_x = 1.5f;
    v.vibration_z = 30;
    receive(v);
    EXPECT_DOUBLE_EQ(data.vibrationX(), 1.5);
    EXPECT_DOUBLE_EQ(data.vibrationZ(), 30);
}

TEST_F(MavlinkAdapterTest, InitOnceAndNothingBeforeIt) {
    // SetUp has already initialised this adapter, so this is its second init(). The error travels
    // in the future and is rethrown by waitForFinished().
    EXPECT_THROW(adapter.init().waitForFinished(), AdapterError);
    TelemetryWriter otherWriter;
    TelemetryData &other = otherWriter.data();
    // Has its own record but shares the fixture's link, so the checks for no sent frames cover
    // both adapters.
    MavlinkAdapter fresh(otherWriter, sent.link());
    fresh.handleRawData(vehicleFrame(heartbeat(5, 0x81)));
    EXPECT_EQ(other.flightMode(), "UNKNOWN");
    EXPECT_TRUE(sent.frames.isEmpty()); // init sends nothing either
    fresh.init().waitForFinished();
    fresh.handleRawData(vehicleFrame(heartbeat(5, 0x81)));
    EXPECT_EQ(other.flightMode(), "FBWA");
    EXPECT_TRUE(sent.frames.isEmpty());
}

TEST_F(MavlinkAdapterTest, CorruptFramesNeverReachTheRecord) {
    QByteArray f = vehicleFrame(heartbeat(5, 0x81));
    // Index 12 is past the 10-byte header, in the payload's third byte.
    f[12] = char(f[12] ^ 0x04); // a payload bit: the checksum no longer matches
    // The 0xFD in front is a MAVLink 2 start marker with no frame behind it, so the parser has a
    // false start to recover from as well. The length is given because the bytes begin with a NUL.
    adapter.handleRawData(QByteArray("\x00\xFD\x01", 3) + f);
    EXPECT_EQ(data.flightMode(), "UNKNOWN");
    EXPECT_GE(adapter.droppedFrames(), 1u);
    // Split across blocks, a good frame still arrives whole.
    const QByteArray good = vehicleFrame(heartbeat(5, 0x81));
    // Five bytes end in the middle of the header, so the parser has to keep a partial header
    // between calls.
    adapter.handleRawData(good.left(5));
    EXPECT_EQ(data.flightMode(), "UNKNOWN");
    adapter.handleRawData(good.mid(5));
    EXPECT_EQ(data.flightMode(), "FBWA");
}

} // namespace

namespace {

// MAV_CMD_PREFLIGHT_STORAGE, param1 1 (parameters to storage), to system 1 component 0, from
// system 255 component 0: the whole MAVLink 2 frame, checksum included.
const QByteArray kStoreParametersFrame =
    QByteArray::fromHex("fd21000000ff004c00000000803f000000000000000000000000000000000000000000000000f5000100005152");

// Station 255 is the adapter's own id; an ack addressed to another station would be filtered out
// before it could answer anything. In the cases below, result 0 is acceptance and 4 a refusal.
CommandAck ackOf(uint16_t command, uint8_t result) {
    CommandAck ack;
    ack.command = command;
    ack.result = result;
    ack.target_system = 255;
    return ack;
}

} // namespace

TEST_F(MavlinkAdapterTest, StoreParametersSendsCommand245AndWaitsForItsAcceptedAck) {
    struct Case {
        const char *what;
        std::vector<CommandAck> answers;
        int64_t waitMs;
        std::optional<bool> accepted; // none: still waiting
    };
    const Case cases[] = {
        {"accepted", {ackOf(245, 0)}, 0, true},
        {"another command's ack is not the answer", {ackOf(246, 0)}, 0, std::nullopt},
        {"refused", {ackOf(245, 4)}, 0, false},
        {"no answer within the wait", {}, MavlinkAdapter::kStoreAckTimeoutMs, false},
        {"just inside the wait", {}, MavlinkAdapter::kStoreAckTimeoutMs - 1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Must be in place before storeParameters() starts its wait, so that the timeout runs on
        // this clock.
        sv::ScopedManualClock clock;
        sent.frames.clear();
        QFuture<void> store = adapter.storeParameters();
        ASSERT_EQ(sent.frames.size(), 1);
        EXPECT_EQ(sent.frames.first().toHex(), kStoreParametersFrame.toHex());
        for (const CommandAck &ack : c.answers)
            receive(ack);
        // Rows with an answer wait 0 ms, so their outcome comes from the ack alone. The two rows
        // without one sit on either side of the limit: at the full timeout the store has failed, 1
        // ms earlier it is still open.
        clock.clock.advance(c.waitMs);
        if (!c.accepted) {
            EXPECT_FALSE(store.isFinished());
            clock.clock.advance(MavlinkAdapter::kStoreAckTimeoutMs); // ends it before the next case
            continue;
        }
        // Has to stop the test here if it fails: waitForFinished() below would block on an open
        // future, and nobody else moves the manual clock.
        ASSERT_TRUE(store.isFinished());
        // A QFuture<void> carries no result, so a refusal or timeout can be seen only as the
        // AdapterError it rethrows.
        bool threw = false;
        try {
            store.waitForFinished();
        } catch (const AdapterError &) {
            threw = true;
        }
        EXPECT_EQ(threw, !*c.accepted);
        // A late ack of an earlier store changes nothing.
        receive(ackOf(245, 0));
    }
}
