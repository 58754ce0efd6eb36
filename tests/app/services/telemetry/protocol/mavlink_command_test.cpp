// Every outgoing MAVLink frame, byte for byte, against frames packed outside this codebase
// (make_builder_frames.py).
#include "builder_frames.h"
#include "mavlink_test_support.h"

#include "models/telemetry_writer.h"
#include "models/waypoint/waypoint.h"
#include "services/telemetry/protocol/mavlink_adapter.h"
#include "services/telemetry/protocol/mavlink_command_sender.h"

#include <gtest/gtest.h>

#include "mavlink/messages.h"
#include "mavlink/parser.h"

#include <stdexcept>

namespace {

// N is deduced from the array reference, so the length comes from the array itself. That matters
// because a binary frame may hold zero bytes, where a plain C string conversion would stop.
template <size_t N>
QByteArray bytes(const uint8_t (&a)[N]) {
    return QByteArray(reinterpret_cast<const char *>(a), N);
}

// The expected frames of sendMissionItem and sendMissionItemInt were packed with these values.
// Changing one here makes the byte comparison fail unless the frame constants are packed again.
Waypoint testWaypoint() {
    Waypoint w;
    w.seq = 5;
    w.position = QGeoCoordinate(47.3977419, 8.5455938);
    w.altitude = 30.5;
    w.command = 16;
    w.param2 = 2;
    w.current = true;
    w.autocontinue = false; // never sent: autocontinue goes out as 1
    w.frame = Waypoint::kFrameGlobal;
    return w;
}

// Table test: each row names a builder call and the constant that holds its frame. A new builder
// needs a row here and a constant in builder_frames.h.
TEST(MavlinkCommands, EveryBuilderSendsTheExpectedFrame) {
    struct Case {
        const char *name;
        std::function<void(const MavlinkCommandSender &)> send;
        QByteArray expected;
    };
    const Case cases[] = {
        {"sendCommand", [](const MavlinkCommandSender &c) { c.sendCommand(183, 9, 1500, 2, 4); }, bytes(kSendCommand)},
        {"setMode", [](const MavlinkCommandSender &c) { c.setMode(5); }, bytes(kSetModeFbwa)},
        {"setArmed(true)", [](const MavlinkCommandSender &c) { c.setArmed(true); }, bytes(kSetArmedTrue)},
        {"setArmed(false)", [](const MavlinkCommandSender &c) { c.setArmed(false); }, bytes(kSetArmedFalse)},
        {"sendSetMessageInvertCommand", [](const MavlinkCommandSender &c) { c.sendSetMessageInvertCommand(); },
         bytes(kSetMessageInterval)},
        {"requestAutopilotVersion", [](const MavlinkCommandSender &c) { c.requestAutopilotVersion(); },
         bytes(kRequestAutopilotVersion)},
        {"rebootAutopilot", [](const MavlinkCommandSender &c) { c.rebootAutopilot(); }, bytes(kRebootAutopilot)},
        {"goLocation",
         [](const MavlinkCommandSender &c) { c.goLocation(QGeoCoordinate(-35.3632621, 149.1652374), 87.5); },
         bytes(kGoLocation)},
        {"sendCommandInt",
         [](const MavlinkCommandSender &c) {
             // Expects the same constant as the goLocation row above, which pins goLocation to
             // exactly this form: command 192 in frame 3 with parameters -1, 1, 0, 0 and the
             // target altitude.
             c.sendCommandInt(192, 3, -1, 1, 0, 0, QGeoCoordinate(-35.3632621, 149.1652374), 87.5);
         },
         bytes(kGoLocation)},
        {"requestParameterList", [](const MavlinkCommandSender &c) { c.requestParameterList(); },
         bytes(kRequestParameterList)},
        {"requestParameter", [](const MavlinkCommandSender &c) { c.requestParameter(QStringLiteral("FLTMODE_CH")); },
         bytes(kRequestParameter)},
        {"setParameter",
         [](const MavlinkCommandSender &c) { c.setParameter(QStringLiteral("SERIAL1_PROTOCOL"), 2, 23); },
         bytes(kSetParameter)},
        {"requestMissionList", [](const MavlinkCommandSender &c) { c.requestMissionList(); },
         bytes(kRequestMissionList)},
        {"requestMissionItem", [](const MavlinkCommandSender &c) { c.requestMissionItem(4, 0); },
         bytes(kRequestMissionItem)},
        {"sendMissionAck", [](const MavlinkCommandSender &c) { c.sendMissionAck(); }, bytes(kSendMissionAck)},
        {"sendMissionCount", [](const MavlinkCommandSender &c) { c.sendMissionCount(3); }, bytes(kSendMissionCount)},
        {"sendMissionItem", [](const MavlinkCommandSender &c) { c.sendMissionItem(testWaypoint(), 2); },
         bytes(kSendMissionItem)},
        {"sendMissionItemInt", [](const MavlinkCommandSender &c) { c.sendMissionItemInt(testWaypoint(), 2); },
         bytes(kSendMissionItemInt)},
        {"startCalibration(accelerometer)",
         [](const MavlinkCommandSender &c) { c.startCalibration(CalibrationType::accelerometer); },
         bytes(kStartAccelCalibration)},
        {"startCalibration(boardLevel)",
         [](const MavlinkCommandSender &c) { c.startCalibration(CalibrationType::boardLevel); },
         bytes(kStartLevelCalibration)},
        {"startAirspeedCalibration", [](const MavlinkCommandSender &c) { c.startAirspeedCalibration(); },
         bytes(kStartAirspeedCalibration)},
        {"startMagCalibration", [](const MavlinkCommandSender &c) { c.startMagCalibration(); },
         bytes(kStartMagCalibration)},
        {"acceptMagCalibration", [](const MavlinkCommandSender &c) { c.acceptMagCalibration(); },
         bytes(kAcceptMagCalibration)},
        {"cancelMagCalibration", [](const MavlinkCommandSender &c) { c.cancelMagCalibration(); },
         bytes(kCancelMagCalibration)},
        {"sendAccelCalPosition", [](const MavlinkCommandSender &c) { c.sendAccelCalPosition(3); },
         bytes(kSendAccelCalPosition)},
    };
    for (const Case &c : cases) {
        // Declared before the sender because the link's callback holds a pointer to this object.
        // Both are new for each row, so frames[0] belongs to the row being checked.
        SentFrames sent;
        MavlinkCommandSender commands(sent.link());
        // The expected frames are addressed to system 7. Without this call the sender would use
        // its default target, system 1, and the target byte would differ.
        commands.setTargetSystemId(7);
        c.send(commands);
        // Stops the test before frames[0] is read from an empty list, and also catches a builder
        // that sends more than one frame.
        ASSERT_EQ(sent.frames.size(), 1) << c.name;
        // Compared as spaced hex, so that a failure prints readable bytes in which the differing
        // field can be found by its offset.
        EXPECT_EQ(sent.frames[0].toHex(' '), c.expected.toHex(' ')) << c.name;
    }
}

TEST(MavlinkCommands, DegreesAreRoundedToTheNearestTenMillionth) {
    // degrees * 1e7 is seldom an exact binary integer: cutting it would move 149.164 to
    // 1491639999 and -35.364 to -353639999.
    const struct {
        double degrees;
        int32_t e7;
    } cases[] = {
        {149.164, 1491640000}, {-35.364, -353640000}, {149.1652301, 1491652301},  {-35.3632621, -353632621},
        {0.00000005, 1},       {-0.00000005, -1},     {179.99999994, 1799999999}, {-179.99999996, -1800000000}};
    for (const auto &c : cases) {
        SentFrames sent;
        const MavlinkCommandSender commands(sent.link());
        Waypoint w = testWaypoint();
        // The tested value is the longitude, since it may exceed 90. Half of it serves as latitude
        // and stays in range: 179.99999994 gives about 89.99999997.
        w.position = QGeoCoordinate(c.degrees / 2, c.degrees);
        commands.sendMissionItemInt(w, 0);
        commands.goLocation(QGeoCoordinate(c.degrees / 2, c.degrees), 10);
        ASSERT_EQ(sent.frames.size(), 2);
        std::vector<int32_t> ys;
        mavlink::Parser parser;
        for (const QByteArray &f : sent.frames)
            parser.parse(std::span(reinterpret_cast<const uint8_t *>(f.constData()), size_t(f.size())),
                         [&](const mavlink::Frame &frame) {
                             // The two frames carry the longitude in a field called y, but in
                             // different message types, so the id must be checked before decoding.
                             if (frame.messageId == mavlink::MissionItemInt::kId)
                                 ys.push_back(mavlink::decode<mavlink::MissionItemInt>(frame).y);
                             else
                                 ys.push_back(mavlink::decode<mavlink::CommandInt>(frame).y);
                         });
        // Comparing whole vectors also fails when a frame does not parse, because ys then has
        // fewer than two entries.
        EXPECT_EQ(ys, (std::vector<int32_t>{c.e7, c.e7})) << c.degrees;
    }
}

TEST(MavlinkCommands, TargetsSystemOneBeforeAnyFrameArrives) {
    SentFrames sent;
    // No target id is set on this sender, so the frame shows the default. The temporary is gone
    // after this statement, but the frame stays in sent.
    MavlinkCommandSender(sent.link()).setArmed(true);
    ASSERT_EQ(sent.frames.size(), 1);
    EXPECT_EQ(sent.frames[0], bytes(kSetArmedTrueDefaultTarget));
}

TEST(MavlinkCommands, ModeNumbersBelowZeroAreNeverSent) {
    SentFrames sent;
    const MavlinkCommandSender commands(sent.link());
    commands.setMode(-1); // a mode name the table lacks
    EXPECT_TRUE(sent.frames.isEmpty());
    // Zero is a real mode number, so the limit lies between -1 and 0. A check that also refused 0
    // would fail here.
    commands.setMode(0);
    EXPECT_EQ(sent.frames.size(), 1);
}

TEST(MavlinkCommands, RefusedValuesSendNothingAndDoNotThrow) {
    SentFrames sent;
    const MavlinkCommandSender commands(sent.link());
    // A MAVLink parameter id holds at most 16 characters. SERIAL1_PROTOCOL, used in the table
    // above, fills it exactly; one more letter must be refused rather than cut to a different
    // parameter's name.
    commands.setParameter(QStringLiteral("SERIAL1_PROTOCOLX"), 2, 1); // 17 characters
    commands.requestParameter(QStringLiteral("A_NAME_THAT_IS_TOO_LONG"));
    commands.goLocation(QGeoCoordinate(), 50); // no coordinate at all
    EXPECT_TRUE(sent.frames.isEmpty());
    // The mission builders pass such a failure on.
    Waypoint w = testWaypoint();
    // A default QGeoCoordinate holds NaN for latitude and longitude, which has no integer form in
    // units of 1e-7 degrees.
    w.position = QGeoCoordinate();
    EXPECT_THROW(commands.sendMissionItemInt(w, 0), std::out_of_range);
}

TEST(MavlinkCommands, WithoutALinkEveryBuilderReturnsNormally) {
    const MavlinkCommandSender commands; // belongs to no link
    // The calls share one block, so the first one that throws skips the rest and hides their
    // results.
    EXPECT_NO_THROW({
        commands.setArmed(true);
        commands.rebootAutopilot();
        commands.goLocation(QGeoCoordinate(1, 2), 3);
        commands.sendMissionItemInt(testWaypoint(), 0);
        commands.startMagCalibration();
        commands.sendAccelCalPosition(1);
    });
}

TEST(MavlinkCommands, AdapterOperationsUseTheRecordAndReportTransportFailures) {
    // A link that records, and fails while `failing` is set (a transport that throws).
    bool failing = false;
    // SentFrames appends a frame before it runs this callback, so a frame whose sending fails is
    // still recorded. The flag is captured by reference, which lets the test switch the failure on
    // later.
    SentFrames sent([&failing](const QByteArray &) {
        if (failing)
            throw std::runtime_error("link down");
    });
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    MavlinkAdapter adapter(writer, sent.link());
    adapter.init().waitForFinished();
    // The constants below address system 7, so the adapter has to take its target from this
    // received frame before it sends anything.
    adapter.handleRawData(vehicleFrame(mavlink::Vibration{}, 7, 1)); // the vehicle is system 7
    {
        // The adapter's goLocation takes no altitude. It must read the relative altitude from the
        // record, and 87.5 is the value packed into kGoLocation.
        writer.setRelativeAltitude(87.5);
        adapter.goLocation(QGeoCoordinate(-35.3632621, 149.1652374)).waitForFinished();
        adapter.startAccelerometerCalibration().waitForFinished();
        adapter.startBoardLevelCalibration().waitForFinished();
        adapter.sendAccelCalPosition(3).waitForFinished();
        ASSERT_EQ(sent.frames.size(), 4);
        // These are the same constants that the table test compares with the first frame of a new
        // sender. The bytes therefore must not depend on how many frames went out before.
        EXPECT_EQ(sent.frames[0], bytes(kGoLocation));
        EXPECT_EQ(sent.frames[1], bytes(kStartAccelCalibration));
        EXPECT_EQ(sent.frames[2], bytes(kStartLevelCalibration));
        EXPECT_EQ(sent.frames[3], bytes(kSendAccelCalPosition));
    }
    // A transport that fails: calibration and reboot operations pass the failure on, the plain
    // command builders only log it.
    failing = true;
    // The four operations start while this list is built, so the failure must be stored in each
    // future until it is waited for.
    for (auto future : {adapter.startMagCalibration(), adapter.acceptMagCalibration(), adapter.rebootAutopilot(),
                        adapter.startAirspeedCalibration()}) {
        // The transport throws std::runtime_error; callers of the adapter must get it as
        // AdapterError.
        EXPECT_THROW(future.waitForFinished(), AdapterError);
    }
    EXPECT_NO_THROW(adapter.setArmed(true));
    EXPECT_NO_THROW(adapter.requestAutopilotVersion());
}

} // namespace
