// Every outgoing MAVLink frame, byte for byte, against frames packed outside this codebase
// (make_builder_frames.py).
#include "builder_frames.h"
#include "mavlink_test_support.h"

#include "models/telemetry_data.h"
#include "models/waypoint/waypoint.h"
#include "services/telemetry/protocol/mavlink_adapter.h"
#include "utils/calibration_command_util.h"
#include "utils/mavlink_command_util.h"

#include <gtest/gtest.h>

#include "mavlink/messages.h"
#include "mavlink/parser.h"

#include <stdexcept>

namespace {

template <size_t N>
QByteArray bytes(const uint8_t (&a)[N]) {
    return QByteArray(reinterpret_cast<const char *>(a), N);
}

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

TEST(MavlinkCommands, EveryBuilderSendsTheExpectedFrame) {
    struct Case {
        const char *name;
        std::function<void()> send;
        QByteArray expected;
    };
    const Case cases[] = {
        {"sendCommand", [] { MavlinkCommandUtil::sendCommand(183, 9, 1500, 2, 4); }, bytes(kSendCommand)},
        {"setMode", [] { MavlinkCommandUtil::setMode(5); }, bytes(kSetModeFbwa)},
        {"setArmed(true)", [] { MavlinkCommandUtil::setArmed(true); }, bytes(kSetArmedTrue)},
        {"setArmed(false)", [] { MavlinkCommandUtil::setArmed(false); }, bytes(kSetArmedFalse)},
        {"sendSetMessageInvertCommand", [] { MavlinkCommandUtil::sendSetMessageInvertCommand(); },
         bytes(kSetMessageInterval)},
        {"requestAutopilotVersion", [] { MavlinkCommandUtil::requestAutopilotVersion(); },
         bytes(kRequestAutopilotVersion)},
        {"rebootAutopilot", [] { MavlinkCommandUtil::rebootAutopilot(); }, bytes(kRebootAutopilot)},
        {"goLocation", [] { MavlinkCommandUtil::goLocation(QGeoCoordinate(-35.3632621, 149.1652374), 87.5); },
         bytes(kGoLocation)},
        {"sendCommandInt",
         [] {
             MavlinkCommandUtil::sendCommandInt(192, 3, -1, 1, 0, 0, QGeoCoordinate(-35.3632621, 149.1652374), 87.5);
         },
         bytes(kGoLocation)},
        {"requestParameterList", [] { MavlinkCommandUtil::requestParameterList(); }, bytes(kRequestParameterList)},
        {"requestParameter", [] { MavlinkCommandUtil::requestParameter(QStringLiteral("FLTMODE_CH")); },
         bytes(kRequestParameter)},
        {"setParameter", [] { MavlinkCommandUtil::setParameter(QStringLiteral("SERIAL1_PROTOCOL"), 2, 23); },
         bytes(kSetParameter)},
        {"requestMissionList", [] { MavlinkCommandUtil::requestMissionList(); }, bytes(kRequestMissionList)},
        {"requestMissionItem", [] { MavlinkCommandUtil::requestMissionItem(4, 0); }, bytes(kRequestMissionItem)},
        {"sendMissionAck", [] { MavlinkCommandUtil::sendMissionAck(); }, bytes(kSendMissionAck)},
        {"sendMissionCount", [] { MavlinkCommandUtil::sendMissionCount(3); }, bytes(kSendMissionCount)},
        {"sendMissionItem", [] { MavlinkCommandUtil::sendMissionItem(testWaypoint(), 2); }, bytes(kSendMissionItem)},
        {"sendMissionItemInt", [] { MavlinkCommandUtil::sendMissionItemInt(testWaypoint(), 2); },
         bytes(kSendMissionItemInt)},
        {"startCalibration(accelerometer)",
         [] { CalibrationCommandUtil::startCalibration(CalibrationType::accelerometer); },
         bytes(kStartAccelCalibration)},
        {"startCalibration(boardLevel)", [] { CalibrationCommandUtil::startCalibration(CalibrationType::boardLevel); },
         bytes(kStartLevelCalibration)},
        {"startAirspeedCalibration", [] { CalibrationCommandUtil::startAirspeedCalibration(); },
         bytes(kStartAirspeedCalibration)},
        {"startMagCalibration", [] { CalibrationCommandUtil::startMagCalibration(); }, bytes(kStartMagCalibration)},
        {"acceptMagCalibration", [] { CalibrationCommandUtil::acceptMagCalibration(); }, bytes(kAcceptMagCalibration)},
        {"cancelMagCalibration", [] { CalibrationCommandUtil::cancelMagCalibration(); }, bytes(kCancelMagCalibration)},
        {"sendAccelCalPosition", [] { CalibrationCommandUtil::sendAccelCalPosition(3); }, bytes(kSendAccelCalPosition)},
    };
    for (const Case &c : cases) {
        SentFrames sent;
        MavlinkCommandUtil::setTargetSystemId(7);
        c.send();
        ASSERT_EQ(sent.frames.size(), 1) << c.name;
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
        Waypoint w = testWaypoint();
        w.position = QGeoCoordinate(c.degrees / 2, c.degrees);
        MavlinkCommandUtil::sendMissionItemInt(w, 0);
        MavlinkCommandUtil::goLocation(QGeoCoordinate(c.degrees / 2, c.degrees), 10);
        ASSERT_EQ(sent.frames.size(), 2);
        std::vector<int32_t> ys;
        mavlink::Parser parser;
        for (const QByteArray &f : sent.frames)
            parser.parse(std::span(reinterpret_cast<const uint8_t *>(f.constData()), size_t(f.size())),
                         [&](const mavlink::Frame &frame) {
                             if (frame.messageId == mavlink::MissionItemInt::kId)
                                 ys.push_back(mavlink::decode<mavlink::MissionItemInt>(frame).y);
                             else
                                 ys.push_back(mavlink::decode<mavlink::CommandInt>(frame).y);
                         });
        EXPECT_EQ(ys, (std::vector<int32_t>{c.e7, c.e7})) << c.degrees;
    }
}

TEST(MavlinkCommands, TargetsSystemOneBeforeAnyFrameArrives) {
    SentFrames sent;
    MavlinkCommandUtil::setArmed(true);
    ASSERT_EQ(sent.frames.size(), 1);
    EXPECT_EQ(sent.frames[0], bytes(kSetArmedTrueDefaultTarget));
}

TEST(MavlinkCommands, ModeNumbersBelowZeroAreNeverSent) {
    SentFrames sent;
    MavlinkCommandUtil::setMode(-1); // a mode name the table lacks
    EXPECT_TRUE(sent.frames.isEmpty());
    MavlinkCommandUtil::setMode(0);
    EXPECT_EQ(sent.frames.size(), 1);
}

TEST(MavlinkCommands, RefusedValuesSendNothingAndDoNotThrow) {
    SentFrames sent;
    MavlinkCommandUtil::setParameter(QStringLiteral("SERIAL1_PROTOCOLX"), 2, 1); // 17 characters
    MavlinkCommandUtil::requestParameter(QStringLiteral("A_NAME_THAT_IS_TOO_LONG"));
    MavlinkCommandUtil::goLocation(QGeoCoordinate(), 50); // no coordinate at all
    EXPECT_TRUE(sent.frames.isEmpty());
    // The mission builders pass such a failure on.
    Waypoint w = testWaypoint();
    w.position = QGeoCoordinate();
    EXPECT_THROW(MavlinkCommandUtil::sendMissionItemInt(w, 0), std::out_of_range);
}

TEST(MavlinkCommands, WithoutASinkEveryBuilderReturnsNormally) {
    MavlinkCommandUtil::setFrameSink({});
    EXPECT_NO_THROW({
        MavlinkCommandUtil::setArmed(true);
        MavlinkCommandUtil::rebootAutopilot();
        MavlinkCommandUtil::goLocation(QGeoCoordinate(1, 2), 3);
        MavlinkCommandUtil::sendMissionItemInt(testWaypoint(), 0);
        CalibrationCommandUtil::startMagCalibration();
        CalibrationCommandUtil::sendAccelCalPosition(1);
    });
}

TEST(MavlinkCommands, AdapterOperationsUseTheRecordAndReportTransportFailures) {
    TelemetryData data;
    MavlinkAdapter adapter(data);
    {
        SentFrames sent;
        MavlinkCommandUtil::setTargetSystemId(7);
        data.updateRelativeAltitude(87.5);
        adapter.goLocation(QGeoCoordinate(-35.3632621, 149.1652374)).waitForFinished();
        adapter.startAccelerometerCalibration().waitForFinished();
        adapter.startBoardLevelCalibration().waitForFinished();
        adapter.sendAccelCalPosition(3).waitForFinished();
        ASSERT_EQ(sent.frames.size(), 4);
        EXPECT_EQ(sent.frames[0], bytes(kGoLocation));
        EXPECT_EQ(sent.frames[1], bytes(kStartAccelCalibration));
        EXPECT_EQ(sent.frames[2], bytes(kStartLevelCalibration));
        EXPECT_EQ(sent.frames[3], bytes(kSendAccelCalPosition));
    }
    // A transport that fails: calibration and reboot operations pass the failure on, the plain
    // command builders only log it.
    SentFrames failing([](const QByteArray &) { throw std::runtime_error("link down"); });
    for (auto future : {adapter.startMagCalibration(), adapter.acceptMagCalibration(), adapter.rebootAutopilot(),
                        adapter.startAirspeedCalibration()}) {
        EXPECT_THROW(future.waitForFinished(), AdapterError);
    }
    EXPECT_NO_THROW(MavlinkCommandUtil::setArmed(true));
    EXPECT_NO_THROW(adapter.requestAutopilotVersion());
}

} // namespace
