// The capability answer of each real adapter agrees with what the operation does on that link:
// an operation is "supported" exactly when calling it sends something to the vehicle and does not
// fail. Every operation is tried on every protocol (and with no adapter at all).
#include "models/telemetry_data.h"
#include "models/waypoint/waypoint.h"
#include "services/telemetry/telemetry_service.h"
#include "support/qt_printers.h"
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
    // Facade methods that return void give no future to inspect, so their entries hand back an
    // already finished one. failed() then answers false and the count of sent blocks alone decides
    // whether the operation acted.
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
             // The upload reports a refusal as a false result rather than an exception. The
             // continuation turns false into an AdapterError stored in the returned future, so
             // failed() can judge this entry like the others.
             return s.uploadMission({Waypoint{}, Waypoint{}}).then([](bool ok) {
                 if (!ok)
                     throw AdapterError(QStringLiteral("upload refused"));
             });
         }},
        {VehicleOperation::ParameterDownload, [](TelemetryService &s) { return s.requestParameters(); }},
        {VehicleOperation::ParameterRead,
         [](TelemetryService &s) {
             // Goes through the adapter itself. With no adapter installed the pointer is null and
             // the finished future stands for "nothing happened": sent stays 0, which has to match
             // supports() answering false.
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
        {VehicleOperation::AttitudeRate, [](TelemetryService &s) { return s.sendSetMessageInvertCommand(); }},
        {VehicleOperation::ParameterStore, [](TelemetryService &s) { return s.storeParameters(); }},
    };
}

bool failed(QFuture<void> f) {
    if (!f.isFinished())
        return false; // waiting for the vehicle's answer: it was sent
    try {
        // The future is already finished here, so this does not block; it is called because it
        // rethrows an exception stored in the future.
        f.waitForFinished();
        return false;
    } catch (...) {
        return true;
    }
}

// The parameter is the protocol name; an empty string stands for a service with no adapter
// installed. Googletest builds a new fixture for each protocol, so the store file and the counter
// start afresh.
class CapabilityTable : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override { StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini"))); }
    // The override is lifted before the fixture's members are destroyed, so the path is no longer
    // in use when the temporary directory is deleted.
    void TearDown() override { StorageUtil::setFilePathOverride(QString()); }

    // A connected link that counts what it is handed.
    LinkSender counting() {
        // Both callbacks report success: a block counts as accepted and the link as up, so a sent
        // count of 0 cannot be blamed on a dead link. The first lambda captures this, so the
        // sender must not outlive the fixture.
        return LinkSender(
            [this](const QByteArray &, QString &) {
                ++sent;
                return true;
            },
            [] { return true; });
    }

    QTemporaryDir dir;
    sv::ScopedManualClock clock; // no retry or timeout ever fires
    int sent = 0;
};

// Compares two independent observations for each operation: what supports() claims, and what the
// call did to the counting link.
TEST_P(CapabilityTable, AnswerAgreesWithWhatTheOperationDoes) {
    const QMetaEnum names = QMetaEnum::fromType<Op>();
    const auto table = calls();
    // An operation added to kAll without an entry in calls() stops the test here with a clear size
    // mismatch, instead of an out_of_range exception from table.at() later.
    ASSERT_EQ(table.size(), std::size(VehicleOperation::kAll));
    for (Op op : VehicleOperation::kAll) {
        TelemetryService service; // a fresh link per operation
        service.setLinkSender(counting());
        if (!GetParam().isEmpty())
            service.setAdapter(GetParam());
        // Installing an adapter may already send something. Clearing the count here keeps such
        // traffic from being credited to the operation under test.
        sent = 0;
        // Asked before the call, so that the answer cannot be influenced by anything the operation
        // changes in the service.
        const bool supported = service.supports(op);
        const bool didFail = failed(table.at(op)(service));
        // Both halves are needed. Two blocks sent with the future still pending count as acted; a
        // call that sends and then fails does not, and neither does one that completes quietly
        // with sent at 0.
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
                             // Googletest rejects empty test name suffixes, so the case without an
                             // adapter needs a name of its own.
                             return info.param.isEmpty() ? std::string("none") : info.param.toStdString();
                         });

// Every operation of the real adapters themselves, on every protocol: one the adapter does not
// support fails with UnimplementedOperation and sends nothing; one it supports sends.
std::map<Op, std::function<QFuture<void>(ProtocolAdapter &)>> adapterCalls() {
    // Drops the bool so that the upload fits the table's type. If the source future holds an
    // exception, the continuation is skipped and the exception passes on to the returned future,
    // so a refusal stays visible.
    const auto asVoid = [](QFuture<bool> f) { return f.then([](bool) {}); };
    return {
        {VehicleOperation::FlightMode, [](ProtocolAdapter &a) { return a.setFlightMode(QStringLiteral("RTL")); }},
        {VehicleOperation::Arming, [](ProtocolAdapter &a) { return a.setArmed(true); }},
        {VehicleOperation::MissionDownload, [](ProtocolAdapter &a) { return a.requestMissionList(); }},
        {VehicleOperation::MissionUpload,
         [asVoid](ProtocolAdapter &a) {
             // Uploading takes two calls on the adapter: the waypoints are handed over first, then
             // the transfer is started. The facade's uploadMission() in calls() takes the list in
             // one call.
             Waypoint w;
             w.position = QGeoCoordinate(30.1, 120.2);
             a.prepareMissionUpload({w, w});
             return asVoid(a.uploadMission());
         }},
        {VehicleOperation::ParameterDownload, [](ProtocolAdapter &a) { return a.requestParameters(); }},
        {VehicleOperation::ParameterRead,
         [](ProtocolAdapter &a) { return a.requestParameter(QStringLiteral("ARSPD_USE")); }},
        {VehicleOperation::ParameterWrite,
         [](ProtocolAdapter &a) { return a.setParameter(QStringLiteral("ARSPD_USE"), 1); }},
        {VehicleOperation::FlyTo, [](ProtocolAdapter &a) { return a.goLocation(QGeoCoordinate(30.1, 120.2)); }},
        {VehicleOperation::Reboot, [](ProtocolAdapter &a) { return a.rebootAutopilot(); }},
        {VehicleOperation::AutopilotVersion, [](ProtocolAdapter &a) { return a.requestAutopilotVersion(); }},
        {VehicleOperation::CompassCalibrationStart, [](ProtocolAdapter &a) { return a.startMagCalibration(); }},
        {VehicleOperation::CompassCalibrationAccept, [](ProtocolAdapter &a) { return a.acceptMagCalibration(); }},
        {VehicleOperation::CompassCalibrationCancel, [](ProtocolAdapter &a) { return a.cancelMagCalibration(); }},
        {VehicleOperation::AccelerometerCalibrationStart,
         [](ProtocolAdapter &a) { return a.startAccelerometerCalibration(); }},
        {VehicleOperation::AccelerometerCalibrationPosition,
         [](ProtocolAdapter &a) { return a.sendAccelCalPosition(1); }},
        {VehicleOperation::AirspeedCalibration, [](ProtocolAdapter &a) { return a.startAirspeedCalibration(); }},
        {VehicleOperation::LevelCalibration, [](ProtocolAdapter &a) { return a.startBoardLevelCalibration(); }},
        {VehicleOperation::AttitudeRate, [](ProtocolAdapter &a) { return a.sendSetMessageInvertCommand(); }},
        {VehicleOperation::ParameterStore, [](ProtocolAdapter &a) { return a.storeParameters(); }},
    };
}

// A separate suite type lets these tests reuse the storage setup and counting link while being
// instantiated without the empty protocol name, for which there would be no adapter to call.
class AdapterRefusal : public CapabilityTable {};

TEST_P(AdapterRefusal, AnUnsupportedOperationFailsAndSendsNothing) {
    const QMetaEnum names = QMetaEnum::fromType<Op>();
    const auto table = adapterCalls();
    ASSERT_EQ(table.size(), std::size(VehicleOperation::kAll));
    int supportedCount = 0;
    for (Op op : VehicleOperation::kAll) {
        SCOPED_TRACE(std::string(names.valueToKey(op)) + " on " + GetParam().toStdString());
        // Declared before the adapter that is given it, so it is destroyed after the adapter.
        TelemetryWriter record;
        const auto adapter = TelemetryService::createAdapter(GetParam(), record, counting());
        ASSERT_NE(adapter, nullptr);
        adapter->init();
        // Reset after init(), so that start-up traffic can neither satisfy the "sends" check nor
        // break the "sends nothing" check.
        sent = 0;
        QFuture<void> result = table.at(op)(*adapter);
        if (adapter->supports(op)) {
            ++supportedCount;
            // A supported operation only has to put something on the link. Its future may still be
            // waiting for the vehicle, so it is not examined.
            EXPECT_GT(sent, 0);
            continue;
        }
        EXPECT_EQ(sent, 0);
        // Must be an ASSERT: waiting below on an unfinished future would hang, because the manual
        // clock is not advanced and no answer is fed in. It also requires a refusal to be
        // immediate.
        ASSERT_TRUE(result.isFinished());
        try {
            result.waitForFinished();
            ADD_FAILURE() << "did not fail";
        } catch (const UnimplementedOperation &e) {
            // The message must name the refused operation itself, which catches an adapter method
            // that reports a neighbour's operation by mistake.
            EXPECT_EQ(e.message(), QStringLiteral("UnimplementedError: ") + ProtocolAdapter::operationName(op));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "failed with another error: " << e.what();
        }
        adapter->dispose();
    }
    // MAVLink carries everything, MSP three operations, CRSF nothing.
    const std::map<QString, int> expected = {{QStringLiteral("mavlink"), int(std::size(VehicleOperation::kAll))},
                                             {QStringLiteral("msp"), 3},
                                             {QStringLiteral("crsf"), 0}};
    // The loop alone would accept an adapter that stopped both claiming and sending something. The
    // fixed total per protocol catches such a matched change.
    EXPECT_EQ(supportedCount, expected.at(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Protocols, AdapterRefusal,
                         ::testing::Values(QStringLiteral("mavlink"), QStringLiteral("crsf"), QStringLiteral("msp")),
                         [](const auto &info) { return info.param.toStdString(); });

// Follows one service through no adapter, mavlink, msp and detection. FlightMode and FlyTo are
// chosen because MSP refuses the first and supports the second, so a stale answer from the
// previous adapter would show.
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
    // One signal for each of the two setAdapter() calls and one for dropping the adapter when
    // detection starts.
    EXPECT_EQ(changes, 3);
    // A plain TEST has no TearDown, so the process-wide path is reset by hand before the temporary
    // directory goes out of scope.
    StorageUtil::setFilePathOverride(QString());
}

} // namespace
