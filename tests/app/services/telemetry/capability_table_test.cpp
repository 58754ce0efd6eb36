// The capability answer of each real adapter agrees with what the operation does on that link:
// an operation is "supported" exactly when calling it sends something to the vehicle and does not
// fail. Every operation is tried on every protocol (and with no adapter at all).
#include "models/waypoint/waypoint.h"
#include "services/telemetry/protocol/msp/msp_command_sender.h"
#include "services/telemetry/telemetry_service.h"
#include "support/qt_printers.h"
#include "utils/mavlink_command_util.h"
#include "utils/storage_util.h"

#include <reactive/scheduler.h>

#include <QMetaEnum>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using Op = VehicleOperation::Operation;

// One call of the facade per operation; the future tells whether it failed.
std::map<Op, std::function<QFuture<void>(TelemetryService &)>> calls() {
    const auto none = [] { return QtFuture::makeReadyFuture(); };
    return {
        {VehicleOperation::FlightMode,
         [none](TelemetryService &s) {
             s.setFlightMode(QStringLiteral("RTL"));
             return none();
         }},
        {VehicleOperation::Arming,
         [none](TelemetryService &s) {
             s.setArmed(true);
             return none();
         }},
        {VehicleOperation::MissionDownload,
         [none](TelemetryService &s) {
             s.requestWaypoints();
             return none();
         }},
        {VehicleOperation::MissionUpload,
         [](TelemetryService &s) {
             return s.uploadMission({Waypoint{}, Waypoint{}}).then([](bool ok) {
                 if (!ok)
                     throw AdapterError(QStringLiteral("upload refused"));
             });
         }},
        {VehicleOperation::ParameterDownload, [](TelemetryService &s) { return s.requestParameters(); }},
        {VehicleOperation::ParameterRead,
         [](TelemetryService &s) {
             ProtocolAdapter *a = s.currentAdapter();
             return a ? a->requestParameter(QStringLiteral("ARSPD_USE")) : QtFuture::makeReadyFuture();
         }},
        {VehicleOperation::ParameterWrite,
         [](TelemetryService &s) { return s.setParameter(QStringLiteral("ARSPD_USE"), 1); }},
        {VehicleOperation::FlyTo,
         [none](TelemetryService &s) {
             s.goLocation(QGeoCoordinate(30.1, 120.2));
             return none();
         }},
        {VehicleOperation::Reboot, [](TelemetryService &s) { return s.rebootAutopilot(); }},
        {VehicleOperation::AutopilotVersion,
         [none](TelemetryService &s) {
             s.requestAutopilotVersion();
             return none();
         }},
        {VehicleOperation::CompassCalibrationStart, [](TelemetryService &s) { return s.startCompassCalibration(); }},
        {VehicleOperation::CompassCalibrationAccept, [](TelemetryService &s) { return s.acceptCompassCalibration(); }},
        {VehicleOperation::CompassCalibrationCancel, [](TelemetryService &s) { return s.cancelCompassCalibration(); }},
        {VehicleOperation::AccelerometerCalibrationStart,
         [](TelemetryService &s) { return s.startAccelerometerCalibration(); }},
        {VehicleOperation::AccelerometerCalibrationPosition,
         [](TelemetryService &s) { return s.sendAccelCalPosition(1); }},
        {VehicleOperation::AirspeedCalibration, [](TelemetryService &s) { return s.startAirspeedCalibration(); }},
        {VehicleOperation::LevelCalibration, [](TelemetryService &s) { return s.startBoardLevelCalibration(); }},
    };
}

bool failed(QFuture<void> f) {
    if (!f.isFinished())
        return false; // waiting for the vehicle's answer: it was sent
    try {
        f.waitForFinished();
        return false;
    } catch (...) {
        return true;
    }
}

class CapabilityTable : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        MavlinkCommandUtil::setFrameSink([this](const QByteArray &) { ++sent; });
        MspTransport::current().send = [this](const QByteArray &, QString &) {
            ++sent;
            return true;
        };
        MspTransport::current().isConnected = [] { return true; };
    }
    void TearDown() override {
        MavlinkCommandUtil::setFrameSink({});
        MspTransport::current() = MspTransport{};
        StorageUtil::setFilePathOverride(QString());
    }

    QTemporaryDir dir;
    sv::ScopedManualClock clock; // no retry or timeout ever fires
    int sent = 0;
};

TEST_P(CapabilityTable, AnswerAgreesWithWhatTheOperationDoes) {
    const QMetaEnum names = QMetaEnum::fromType<Op>();
    const auto table = calls();
    ASSERT_EQ(table.size(), std::size(VehicleOperation::kAll));
    for (Op op : VehicleOperation::kAll) {
        TelemetryService service; // a fresh link per operation
        if (!GetParam().isEmpty())
            service.setAdapter(GetParam());
        sent = 0;
        const bool supported = service.supports(op);
        const bool didFail = failed(table.at(op)(service));
        const bool acted = sent > 0 && !didFail;
        EXPECT_EQ(supported, acted) << names.valueToKey(op) << " on \"" << GetParam().toStdString() << "\": sent "
                                    << sent << (didFail ? ", failed" : "");
        service.clearData();
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, CapabilityTable,
                         ::testing::Values(QString(), QStringLiteral("mavlink"), QStringLiteral("crsf"),
                                           QStringLiteral("msp")),
                         [](const auto &info) {
                             return info.param.isEmpty() ? std::string("none") : info.param.toStdString();
                         });

TEST(Capability, AnswersFollowTheInstalledAdapter) {
    QTemporaryDir dir;
    StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
    sv::ScopedManualClock clock;
    TelemetryService service;
    int changes = 0;
    QObject::connect(&service, &TelemetryService::adapterChanged, [&] { ++changes; });
    EXPECT_FALSE(service.supports(VehicleOperation::FlightMode));
    service.setAdapter(QStringLiteral("mavlink"));
    EXPECT_TRUE(service.supports(VehicleOperation::FlightMode));
    service.setAdapter(QStringLiteral("msp"));
    EXPECT_FALSE(service.supports(VehicleOperation::FlightMode));
    EXPECT_TRUE(service.supports(VehicleOperation::FlyTo));
    service.startProtocolDetection(); // the adapter is dropped while the race runs
    EXPECT_FALSE(service.supports(VehicleOperation::FlyTo));
    EXPECT_EQ(changes, 3);
    StorageUtil::setFilePathOverride(QString());
}

} // namespace
