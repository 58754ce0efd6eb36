/*
 * Checks the telemetry record, which others can only read, together with the writer that owns it
 * and changes it. Most tests make a TelemetryWriter, attach a SignalRecorder to its data, call the
 * writer's operations and then compare both the values and the change signals. The recorder must
 * be attached after any preparation whose signals should not count. Scalars signal only when their
 * value changes, apart from a first assignment, while lists signal on each write. Property checks
 * go through the meta object, so newly added properties are covered without a new line of test
 * code.
 */
#include "models/telemetry_writer.h"

#include "reactive/scheduler.h"

#include <GeographicLib/Geodesic.hpp>

#include <QMetaMethod>
#include <QMetaProperty>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Records the names of the record's change signals in the order they fire.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    // Connects by meta object, so each signal the record declares is watched without naming it.
    // Starting at methodOffset leaves out the signals inherited from QObject.
    explicit SignalRecorder(TelemetryData *data) {
        const QMetaObject *mo = data->metaObject();
        // Connecting by index needs the slot in the meta object, hence Q_OBJECT and the moc
        // include at the end. The slot takes no arguments, so it fits a signal with any
        // parameters.
        const int slot = metaObject()->indexOfSlot("hit()");
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Signal)
                QMetaObject::connect(data, i, this, slot);
        }
    }
    std::vector<std::string> names;
    int count(const std::string &name) const { return static_cast<int>(std::count(names.begin(), names.end(), name)); }

public slots:
    void hit() {
        // sender and senderSignalIndex are meaningful only while the slot runs from a direct
        // signal call, so hit must not be called by hand.
        const QByteArray sig = sender()->metaObject()->method(senderSignalIndex()).name();
        // Cuts the ending off: sizeof counts the closing zero, so 8 - 1 = 7 characters go and
        // altitudeChanged becomes altitude. This relies on each signal name ending in Changed.
        names.push_back(sig.left(sig.size() - int(sizeof("Changed") - 1)).toStdString());
    }
};

// The point `metres` due north-east of `from` on the WGS-84 ellipsoid.
QGeoCoordinate moved(const QGeoCoordinate &from, double metres) {
    double lat = 0, lon = 0;
    // Points made from the same start lie on one line, so the distance between two of them is the
    // difference of their metres: 0.9 and 1.8 are 0.9 m apart.
    GeographicLib::Geodesic::WGS84().Direct(from.latitude(), from.longitude(), 45.0, metres, lat, lon);
    return QGeoCoordinate(lat, lon);
}

const QGeoCoordinate kStart(47.3977, 8.5456);

// The record is read-only to everyone but its writer: a field's setter, an update operation or a
// reset cannot be reached through it.
template <typename T>
concept SetsAField = requires(T &t) {
    // A requires expression is only checked for whether it compiles and never runs.
    t.setAltitude(1.0);
};
template <typename T>
concept UpdatesTheTrack = requires(T &t) {
    t.updatePosition(QGeoCoordinate());
};
template <typename T>
concept Resets = requires(T &t) {
    t.clear();
    t.clearStatusMessages();
};
static_assert(!SetsAField<TelemetryData> && !UpdatesTheTrack<TelemetryData> && !Resets<TelemetryData>);
// The counterpart to the line above: if a method were renamed, the concepts would be false for
// every type and the first assertion would hold for no good reason.
static_assert(SetsAField<TelemetryWriter> && UpdatesTheTrack<TelemetryWriter> && Resets<TelemetryWriter>);

TEST(TelemetryTrack, SatelliteCountAndDistanceDecideWhetherAPointIsAdded) {
    // The steps are distances from kStart, not from the step before.
    struct Case {
        const char *name;
        int satellites;
        std::vector<double> stepsMetres; // first entry 0: the start point itself
        int expectedTrack;
    };
    // In the 0.9 and 1.8 m case the last step is 1.8 m from the only track point and rounds to 2,
    // so it is added. Measured from the previous position it would be 0.9 m, round to 1 and be
    // left out.
    const std::vector<Case> cases = {
        {"3 satellites: no track at all", 3, {0, 10, 20}, 0},
        {"4 satellites: the first point starts the track", 4, {0}, 1},
        {"1.4 m rounds to 1 m: not added", 4, {0, 1.4}, 1},
        {"1.6 m rounds to 2 m: added", 4, {0, 1.6}, 2},
        {"distance is from the last track point, not the last position", 4, {0, 0.9, 1.8}, 2},
        {"a long flight of 5 m steps keeps every point", 4, {0, 5, 10, 15, 20}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryWriter writer;
        TelemetryData &data = writer.data();
        // Has to come before the positions, since the count at the time of each update decides
        // about the track.
        writer.setSatelliteCount(c.satellites);
        for (double m : c.stepsMetres) {
            const QGeoCoordinate p = moved(kStart, m);
            writer.updatePosition(p);
            EXPECT_EQ(data.position(), p) << "position is set whatever the satellite count";
        }
        EXPECT_EQ(data.trackPoints().size(), c.expectedTrack);
        EXPECT_EQ(data.trackPointCount(), c.expectedTrack);
    }
}

TEST(TelemetryTrack, AnInvalidCoordinateIsShownButNeverBlocksTheTrack) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    writer.setSatelliteCount(10);
    // One latitude is not a number, the other lies beyond 90 degrees. Qt gives a distance of 0 to
    // an invalid coordinate, so a bad point stored in the track would make each later one seem too
    // close.
    for (const QGeoCoordinate &bad : {QGeoCoordinate(qQNaN(), 8.0), QGeoCoordinate(91.0, 8.0)}) {
        writer.updatePosition(bad);
        EXPECT_EQ(data.trackPoints().size(), 0);
    }
    EXPECT_FALSE(data.position().isValid()) << "the position itself is still set";
    writer.updatePosition(kStart);
    // 5 m from the first valid point, which shows that the track goes on normally after the bad
    // input.
    writer.updatePosition(moved(kStart, 5));
    EXPECT_EQ(data.trackPoints().size(), 2);
}

TEST(TelemetryTrack, EachAppendedPointNotifiesOnceWithItsRow) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    writer.setSatelliteCount(8);
    SignalRecorder rec(&data);
    std::vector<std::pair<int, int>> rows;
    // The arguments are the first and last inserted row, so a single appended point reports the
    // same number twice.
    QObject::connect(data.trackPoints().notifier(), &sv::ObservableListSignals::inserted,
                     [&](int a, int b) { rows.emplace_back(a, b); });
    for (int i = 0; i < 3; ++i)
        writer.updatePosition(moved(kStart, 10.0 * i));
    // The last track point is at 20 m, so this one is only 0.5 m away.
    writer.updatePosition(moved(kStart, 20.5)); // too close: no row
    EXPECT_EQ(rec.count("trackPoints"), 3);
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(TelemetryStatus, HistoryKeepsTheLast50AndNotifiesPerChange) {
    // Takes over the time before the writer exists, so message timestamps can be compared exactly.
    sv::ScopedManualClock time;
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    SignalRecorder rec(&data);
    for (int i = 1; i <= 50; ++i)
        writer.updateStatusText(QStringLiteral("text %1").arg(i), i % 8);
    // 50 texts just fill the history, so nothing has been dropped yet.
    EXPECT_EQ(rec.count("statusMessages"), 50) << "one notification per appended text";
    EXPECT_EQ(data.statusMessages().size(), 50);

    // Moves the clock, so the newest message must carry the time of its own arrival and not that
    // of the first fifty.
    time.clock.advance(1234);
    // Counting starts again, so the next number belongs to the 51st text alone.
    rec.names.clear();
    writer.updateStatusText(QStringLiteral("text 51"), 2);
    EXPECT_EQ(rec.count("statusMessages"), 2) << "the append, then the drop of the oldest";

    // Fatal, because the first and last entries are read next.
    ASSERT_EQ(data.statusMessages().size(), 50);
    // text 1 was the oldest and made room for text 51.
    EXPECT_EQ(data.statusMessages().at(0).text, "text 2");
    const StatusMessage newest = data.statusMessages().last();
    EXPECT_EQ(newest.text, "text 51");
    EXPECT_EQ(newest.severity, 2);
    EXPECT_EQ(newest.timestamp, time.clock.nowMs());
    EXPECT_EQ(data.statusText(), "text 51");
    EXPECT_EQ(data.statusSeverity(), 2);
}

TEST(TelemetryStatus, RepeatedTextIsKeptTwiceButNotifiesTheTextOnce) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    SignalRecorder rec(&data);
    writer.updateStatusText(QStringLiteral("PreArm: Gyros inconsistent"), 4);
    // The same text and severity again: the history grows, but the two scalar fields keep their
    // value and stay quiet.
    writer.updateStatusText(QStringLiteral("PreArm: Gyros inconsistent"), 4);
    EXPECT_EQ(data.statusMessages().size(), 2);
    EXPECT_EQ(rec.count("statusText"), 1);
    EXPECT_EQ(rec.count("statusSeverity"), 1);
    EXPECT_EQ(rec.count("statusMessages"), 2);

    // Changes the list only; the latest text and severity are separate fields.
    writer.clearStatusMessages();
    EXPECT_TRUE(data.statusMessages().isEmpty());
    EXPECT_EQ(data.statusText(), "PreArm: Gyros inconsistent") << "the dialog empties only the history";
}

TEST(TelemetryParameters, ReplaceInPlaceOrAppendWithOneNotificationEach) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    SignalRecorder rec(&data);
    struct Step {
        const char *name;
        double value;
        // All names in list order after the step. A replaced parameter keeps its place, so the
        // third step changes a value but not the order.
        std::vector<std::string> expectedOrder;
    };
    const std::vector<Step> steps = {
        {"FLTMODE_CH", 8, {"FLTMODE_CH"}},
        {"ARMING_CHECK", 1, {"FLTMODE_CH", "ARMING_CHECK"}},
        {"FLTMODE_CH", 5, {"FLTMODE_CH", "ARMING_CHECK"}},
        {"SERIAL1_BAUD", 57, {"FLTMODE_CH", "ARMING_CHECK", "SERIAL1_BAUD"}},
        {"ARMING_CHECK", 0, {"FLTMODE_CH", "ARMING_CHECK", "SERIAL1_BAUD"}},
    };
    int expectedNotifications = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        writer.updateParameter(Parameter(QString::fromLatin1(s.name), s.value, QString(), 0, 100, 9));
        // Each step raises the count by exactly one, whether it replaces or appends; a remove
        // followed by an insert would give two.
        EXPECT_EQ(rec.count("parameters"), ++expectedNotifications);
        std::vector<std::string> order;
        for (const Parameter &p : data.parameters())
            order.push_back(p.name().toStdString());
        EXPECT_EQ(order, s.expectedOrder);
        // The lookup by name must find the new value right after the update, so the list and the
        // name index have to change together.
        EXPECT_EQ(data.parameter(QString::fromLatin1(s.name))->value(), s.value);
    }
    EXPECT_EQ(data.parameterIndex("SERIAL1_BAUD"), 2);
    EXPECT_EQ(data.parameterIndex("NOPE"), -1);

    // After a clear the name index starts over with the list.
    writer.clear();
    // SERIAL1_BAUD was at index 2 before the clear. An index kept from then would point past the
    // end of a list that now has one entry.
    writer.updateParameter(Parameter(QStringLiteral("SERIAL1_BAUD"), 115, QString(), 0, 0, 9));
    EXPECT_EQ(data.parameters().size(), 1);
    EXPECT_EQ(data.parameterIndex("SERIAL1_BAUD"), 0);
    EXPECT_EQ(data.parameterIndex("FLTMODE_CH"), -1);
}

// Reads a property's value through the meta object, as QML does.
QVariant prop(const TelemetryData &d, const char *name) {
    // An unknown name gives -1. The check reports it, and the read then returns an invalid
    // QVariant instead of crashing.
    const int i = d.metaObject()->indexOfProperty(name);
    EXPECT_GE(i, 0) << name;
    return d.metaObject()->property(i).read(&d);
}

TEST(TelemetryUpdates, CompositeOperationsSetEveryNamedField) {
    // op runs one writer operation, expected holds property values by name, and order is the
    // complete list of signals, so an extra or missing one fails.
    struct Case {
        const char *name;
        std::function<void(TelemetryWriter &)> op;
        std::map<std::string, QVariant> expected;
        std::vector<std::string> order; // expected signal order
    };
    // The cell voltage is the total divided by four: 16.8 V gives 4.2 V and 12.0 V gives 3.0 V.
    const std::vector<Case> cases = {
        {"voltage gives a quarter per cell, whatever the real cell count",
         [](TelemetryWriter &d) { d.updateBatteryVoltage(16.8); },
         {{"batteryVoltage", 16.8}, {"cellVoltage", 4.2}},
         {"batteryVoltage", "cellVoltage"}},
        {"battery: voltage, current, level",
         [](TelemetryWriter &d) { d.updateBattery(76, 12.0, 3.5); },
         {{"batteryVoltage", 12.0}, {"cellVoltage", 3.0}, {"current", 3.5}, {"batteryLevel", 76}},
         {"batteryVoltage", "cellVoltage", "current", "batteryLevel"}},
        {"attitude: pitch, roll, yaw",
         [](TelemetryWriter &d) { d.updateAttitude(1, 2, 3); },
         {{"pitch", 1.0}, {"roll", 2.0}, {"yaw", 3.0}},
         {"pitch", "roll", "yaw"}},
        {"rssi is copied to rcSignal",
         [](TelemetryWriter &d) { d.updateRssi(70); },
         {{"rssi", 70}, {"rcSignal", 70}},
         {"rssi", "rcSignal"}},
        {"link quality is copied to signalStrength",
         [](TelemetryWriter &d) { d.updateLinkQuality(99); },
         {{"linkQuality", 99}, {"signalStrength", 99}},
         {"linkQuality", "signalStrength"}},
        {"speed: ground speed (and its copy), then airspeed",
         [](TelemetryWriter &d) { d.updateSpeed(54, 60); },
         {{"groundSpeed", 54.0}, {"speed", 54.0}, {"airSpeed", 60.0}},
         {"groundSpeed", "speed", "airSpeed"}},
        {"extended battery info writes 0 cycles",
         [](TelemetryWriter &d) { d.updateBatteryExtendedInfo(5000, 600, 31.5); },
         {{"batteryTemperature", 31.5}, {"batteryCycles", 0}, {"batteryCapacity", 5000}, {"remainingFlightTime", 600}},
         {"batteryTemperature", "batteryCycles", "batteryCapacity", "remainingFlightTime"}},
        {"system status",
         [](TelemetryWriter &d) { d.updateSystemStatus(45, 5.1, 40); },
         {{"cpuLoad", 45}, {"systemVoltage", 5.1}, {"boardTemperature", 40.0}},
         {"cpuLoad", "systemVoltage", "boardTemperature"}},
        {"waypoints and their count",
         [](TelemetryWriter &d) {
             // The list itself is checked through its signal only; the table compares just the
             // count as a value.
             d.updateWaypoints({Waypoint{}, Waypoint{.seq = 1}}, 2);
         },
         {{"waypointCount", 2}},
         {"waypoints", "waypointCount"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case. Its fields have not been assigned yet, so even a value equal
        // to the start value, such as 0 battery cycles, sends its signal.
        TelemetryWriter writer;
        TelemetryData &data = writer.data();
        SignalRecorder rec(&data);
        c.op(writer);
        for (const auto &[field, value] : c.expected)
            EXPECT_EQ(prop(data, field.c_str()), value) << field;
        EXPECT_EQ(rec.names, c.order);
    }
}

TEST(TelemetryUpdates, WholeListsAlwaysNotifyScalarsOnlyOnChange) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    SignalRecorder rec(&data);
    writer.setRcChannels({1500, 1500});
    // The same list again still notifies, because lists are not compared with what is already
    // there.
    writer.setRcChannels({1500, 1500});
    writer.setThrottle(40);
    writer.setThrottle(40);
    writer.setCurrentWaypoint(Waypoint{.seq = 3});
    // An equal waypoint is recognised by comparison, so it counts as a scalar here and not as a
    // list.
    writer.setCurrentWaypoint(Waypoint{.seq = 3});
    EXPECT_EQ(rec.count("rcChannels"), 2) << "each message brings a new list";
    EXPECT_EQ(rec.count("throttle"), 1);
    EXPECT_EQ(rec.count("currentWaypoint"), 1);
    EXPECT_EQ(prop(data, "rcChannels").toList(), (QVariantList{1500, 1500}));
    EXPECT_EQ(prop(data, "currentWaypoint").value<Waypoint>().seq, 3);
}

TEST(TelemetryRecord, StartValues) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    // This start text differs from the one that clear sets, which the clear test checks
    // separately.
    EXPECT_EQ(data.firmwareVersion(), "unknown");
    EXPECT_EQ(data.softwareName(), "Unknown");
    EXPECT_EQ(data.vehicleType(), "Unknown");
    EXPECT_EQ(data.autopilotType(), "Unknown");
    EXPECT_EQ(data.flightMode(), "UNKNOWN");
    EXPECT_EQ(data.landedState(), "UNKNOWN");
    EXPECT_EQ(data.gpsFixType(), "NO_GPS");
    EXPECT_EQ(data.position(), QGeoCoordinate(0, 0));
    EXPECT_EQ(data.homePosition(), QGeoCoordinate(0, 0));
    EXPECT_FALSE(data.currentWaypoint().has_value());
    // A missing waypoint reaches QML as an invalid variant and not as a waypoint with default
    // values.
    EXPECT_FALSE(prop(data, "currentWaypoint").isValid());
    EXPECT_TRUE(data.magCalProgress().isEmpty());

    // Every published property can be observed (the list models are fixed objects), and none
    // can be written from QML.
    const QMetaObject *mo = data.metaObject();
    // propertyOffset skips objectName, which comes from QObject and is writable, so the second
    // check would fail on it.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        EXPECT_TRUE(mo->property(i).hasNotifySignal() || mo->property(i).isConstant()) << mo->property(i).name();
        EXPECT_FALSE(mo->property(i).isWritable()) << mo->property(i).name();
    }
}

// Gives every field a value other than its reset value.
void fillEverything(TelemetryWriter &d) {
    // Comes first: with fewer than four satellites the positions below would not enter the track,
    // and clearing an empty track would prove little.
    d.setSatelliteCount(10);
    d.updatePosition(kStart);
    // 50 m from the first point, far enough to be added as a second one.
    d.updatePosition(moved(kStart, 50));
    d.setAltitude(1);
    d.setHeading(90);
    d.updateAttitude(1, 2, 3);
    d.updateBattery(50, 12.6, 4.5);
    d.updateRssi(80);
    d.updateLinkQuality(90);
    d.setUsedMah(300);
    d.setDistance(120);
    d.setFlightMode(QStringLiteral("Auto"));
    d.setArmed(true);
    d.setRelativeAltitude(30);
    d.setAbsoluteAltitude(430);
    d.updateSpeed(50, 55);
    d.setLandedState(QStringLiteral("IN_AIR"));
    // One of the values that clear leaves alone, together with both magnetometer calibration maps
    // and the accelerometer calibration position.
    d.setTotalWaypoints(7);
    d.setHomePosition(kStart);
    d.setHomeAltitude(400);
    d.updateWaypoints({Waypoint{}, Waypoint{.seq = 1}}, 2);
    d.setCurrentWaypoint(Waypoint{.seq = 1});
    d.updateParameter(Parameter(QStringLiteral("FLTMODE_CH"), 8, QString(), 1, 16, 2));
    d.setParamProgress(100);
    d.setRcChannels({1500, 1600});
    d.setVerticalSpeed(1.5);
    d.setThrottle(60);
    d.updateWind(4, 270);
    d.updateVibration(1, 2, 3);
    d.setGpsFixType(QStringLiteral("3D_FIX"));
    d.updateGpsAccuracy(0.8, 1.2);
    d.setCourseOverGround(45);
    d.updateBatteryExtendedInfo(5000, 900, 35);
    // Must follow updateBatteryExtendedInfo, which writes 0 cycles. In the other order the field
    // would already hold its reset value and clear would not signal it.
    d.setBatteryCycles(3);
    d.updateSystemStatus(30, 5.0, 42);
    d.setSensorHealth({{QStringLiteral("GPS"), true}});
    d.setMaxAltitude(100);
    d.setMaxGroundSpeed(80);
    d.setFlightTime(600);
    d.setTotalDistance(5000);
    d.updateStatusText(QStringLiteral("Mission: 1 WP"), 6);
    d.setMagCalProgress({{QStringLiteral("completion_pct"), 40}});
    d.setMagCalReport({{QStringLiteral("fitness"), 3.5}});
    d.setAccelCalPosition(2);
    d.setParameterListComplete(true);
    d.setFirmwareVersion(QStringLiteral("4.5.7"));
    d.setVehicleType(QStringLiteral("ArduPlane"));
    d.setAutopilotType(QStringLiteral("ArduPilot"));
    d.setSoftwareName(QStringLiteral("ArduPlane"));
}

TEST(TelemetryClear, ResetsInDeclarationOrderWithTheTrackProgressAndIdentityLast) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    fillEverything(writer);
    // Attached after filling, so names holds only what clear itself sends.
    SignalRecorder rec(&data);
    writer.clear();

    // The whole sequence is compared, so a new field that clear resets has to be added here at its
    // place. Fields that clear keeps, such as totalWaypoints, send nothing and are missing from
    // the list.
    const std::vector<std::string> expectedOrder = {"position",
                                                    "altitude",
                                                    "speed",
                                                    "heading",
                                                    "pitch",
                                                    "roll",
                                                    "yaw",
                                                    "batteryVoltage",
                                                    "cellVoltage",
                                                    "current",
                                                    "batteryLevel",
                                                    "rcSignal",
                                                    "signalStrength",
                                                    "satelliteCount",
                                                    "usedMah",
                                                    "distance",
                                                    "flightMode",
                                                    "armed",
                                                    "relativeAltitude",
                                                    "absoluteAltitude",
                                                    "rssi",
                                                    "linkQuality",
                                                    "airSpeed",
                                                    "groundSpeed",
                                                    "landedState",
                                                    "homePosition",
                                                    "homeAltitude",
                                                    "waypoints",
                                                    "currentWaypoint",
                                                    "waypointCount",
                                                    "parameters",
                                                    "rcChannels",
                                                    "verticalSpeed",
                                                    "throttle",
                                                    "windSpeed",
                                                    "windDirection",
                                                    "vibrationX",
                                                    "vibrationY",
                                                    "vibrationZ",
                                                    "gpsFixType",
                                                    "hdop",
                                                    "vdop",
                                                    "courseOverGround",
                                                    "batteryTemperature",
                                                    "batteryCycles",
                                                    "batteryCapacity",
                                                    "remainingFlightTime",
                                                    "cpuLoad",
                                                    "systemVoltage",
                                                    "sensorHealth",
                                                    "boardTemperature",
                                                    "maxAltitude",
                                                    "maxGroundSpeed",
                                                    "flightTime",
                                                    "totalDistance",
                                                    "statusText",
                                                    "statusSeverity",
                                                    "statusMessages",
                                                    "parameterListComplete",
                                                    "trackPoints",
                                                    "paramProgress",
                                                    "firmwareVersion",
                                                    "vehicleType",
                                                    "autopilotType",
                                                    "softwareName"};
    EXPECT_EQ(rec.names, expectedOrder);

    // Reset values: the start values, except the firmware text.
    TelemetryData fresh;
    const QMetaObject *mo = data.metaObject();
    // Left out of the comparison: the first four because clear does not touch them,
    // firmwareVersion because its reset text differs from its start text. All five are checked by
    // hand below.
    const std::set<std::string> kept = {"totalWaypoints", "magCalProgress", "magCalReport", "accelCalPosition",
                                        "firmwareVersion"};
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Constant properties are the fixed list models, whose objects belong to one record and so
        // differ between two records.
        if (kept.count(p.name()) || p.isConstant())
            continue;
        // Compares with a record that was never written, so a field that clear forgets shows up by
        // name as long as fillEverything has changed it.
        EXPECT_EQ(p.read(&data), p.read(&fresh)) << p.name();
    }
    EXPECT_EQ(data.firmwareVersion(), "未知");
    // Still the value from fillEverything, like the calibration values that follow.
    EXPECT_EQ(data.totalWaypoints(), 7);
    EXPECT_EQ(data.accelCalPosition(), 2);
    EXPECT_EQ(data.magCalProgress().value("completion_pct").toInt(), 40);
    EXPECT_EQ(data.magCalReport().value("fitness").toDouble(), 3.5);
    EXPECT_TRUE(data.statusMessages().isEmpty());
    EXPECT_TRUE(data.trackPoints().isEmpty());
    EXPECT_TRUE(data.sensorHealth().isEmpty());
}

TEST(TelemetryClear, FirstClearOfAFreshRecordNotifiesEveryResetField) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    SignalRecorder rec(&data);
    writer.clear();
    // As many as the expected order in the test above has entries. The fields already look reset,
    // yet the first assignment to each one signals.
    EXPECT_EQ(rec.names.size(), 65u) << "first assignments always notify";
    rec.names.clear();
    // Scalars now hold their reset values and stay quiet, so 65 signals shrink to the six of the
    // lists and the sensor map.
    writer.clear();
    // A second clear only repeats the in-place empties and the new empty lists.
    EXPECT_EQ(rec.names, (std::vector<std::string>{"waypoints", "parameters", "rcChannels", "sensorHealth",
                                                   "statusMessages", "trackPoints"}));
}

} // namespace

#include "telemetry_data_test.moc"
