/*
 * Makes mission planners for QML tests, either on a telemetry record the test fills or on a real
 * simulator process reached over TCP. Both ways end in startPlanner(), and all planners share one
 * database in a temporary folder. The seed methods put a mission into the fixture's own record and
 * let the planner download it, so they suit planners from planner(), not from plannerOnSim().
 */
#include "mission_fixture.h"

#include "support/sim_process.h"

#include "support/fake_adapter.h"
#include "app/pages/mission/mission_items.h"
#include "pages/main/map/map_component_camera.h"
#include "services/connection/connection_service.h"
#include "states/connection_state.h"
#include "utils/location_util.h"
#include "support/map_tiles.h"
#include "utils/storage_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlEngine>
#include <QRegularExpression>

#include <cmath>

MissionFixture::MissionFixture(QObject *parent) : QObject(parent) {
    m_telemetry =
        std::make_unique<TelemetryService>(m_writer, [](const QString &name, TelemetryWriter &d, const LinkSender &) {
            return std::make_unique<NullAdapter>(d, name);
        });
    m_telemetry->setAdapter(QStringLiteral("mavlink"));
    m_database = std::make_unique<DatabaseService>(m_dir.filePath(QStringLiteral("databases/flight_records.db")));
}

MissionFixture::~MissionFixture() {
    // Planners are closed while the database and the link still exist, and whatever they queue on
    // closing is waited for. Only then are the planners destroyed, followed by the connection, the
    // telemetry and the state it was built on.
    for (auto &p : m_planners)
        p->onClose();
    m_database->waitForIdle();
    if (m_simConnection)
        (void)m_simConnection->disconnect();
    m_planners.clear();
    m_simConnection.reset();
    m_simTelemetry.reset();
    m_simState.reset();
    // The override is touched only if plannerOnSim() set it, and only once the simulator's
    // services are gone, so they do not see the settings path change under them.
    if (m_simStore)
        StorageUtil::setFilePathOverride(QString());
    // The process ends after its link is gone. The wait is limited to three seconds so that a
    // stuck process cannot hang the test run.
    if (m_sim) {
        m_sim->kill();
        m_sim->waitForFinished(3000);
    }
}

MissionPlanningController *MissionFixture::plannerOnSim(int ackError) {
    // m_sim stays set after a failed start too, so a second call returns null in either case.
    if (m_sim)
        return nullptr; // one simulator run per fixture
    m_sim = std::make_unique<QProcess>();
    QStringList args{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--quit-after"),
                     QStringLiteral("300000")};
    if (ackError != 0)
        args << QStringLiteral("--mission-ack-error") << QString::number(ackError);
    // The port to connect to is the one returned here, not the 0 passed in the arguments; a
    // negative value means the simulator did not start.
    const int port = testenv::startSimulator(*m_sim, QStringLiteral(SKYVANE_SIM_EXE), args);
    if (port < 0)
        return nullptr;
    m_simStore = std::make_unique<QTemporaryDir>();
    // The settings file is switched before the connection services are made, so the host and port
    // set below do not end up in the store of other tests.
    StorageUtil::setFilePathOverride(m_simStore->filePath(QStringLiteral("store.ini")));
    m_simState = std::make_unique<ConnectionState>();
    m_simState->onStart();
    m_simTelemetry = std::make_unique<TelemetryService>();
    TelemetryService *telemetry = m_simTelemetry.get();
    m_simConnection = std::make_unique<ConnectionService>(*m_simState, [telemetry] { return telemetry; });
    m_simConnection->onStart();
    m_simConnection->updateTcpHost(QStringLiteral("127.0.0.1"));
    m_simConnection->updateTcpPort(QString::number(port));
    (void)m_simConnection->connectTcp();

    // The result of connecting is not waited for, so the planner may come back before the link is
    // up; a test polls simLinked() for that.
    return startPlanner(telemetry);
}

bool MissionFixture::simLinked() const {
    return m_simTelemetry && m_simTelemetry->currentProtocol().startsWith(QLatin1String("mav"));
}

void MissionFixture::planAround(MissionPlanningController *planner, double lat, double lon, int count, int badNumber) {
    for (int i = 0; i < count; ++i) {
        QGeoCoordinate point(lat + 0.002 * std::sin(i), lon + 0.003 * i);
        // badNumber counts from 1, so 0 spoils no point. Latitude 91 is outside the range of 90
        // degrees either way, which makes that coordinate invalid.
        if (i + 1 == badNumber)
            point.setLatitude(91);
        planner->addWaypoint(point, 16);
    }
}

MissionPlanningController *MissionFixture::planner() {
    // No tile request leaves the machine: a closed loopback port, or the loopback tile server
    // named by SKYVANE_LOOK_TILES for a look by eye.
    testenv::mapTilesFrom(qEnvironmentVariable("SKYVANE_LOOK_TILES"));
    return startPlanner(m_telemetry.get());
}

MissionPlanningController *MissionFixture::startPlanner(TelemetryService *telemetry) {
    MissionPlanningController::Environment env;
    env.telemetry = telemetry;
    env.database = m_database.get();
    env.openLocation = [] { return std::make_unique<LocationStream>(); };
    // Earlier planners stay until the fixture goes, as a view may still show them. The vector
    // holds pointers, so its growth does not move a planner that was already handed out.
    m_planners.push_back(std::make_unique<MissionPlanningController>(env));
    MissionPlanningController *p = m_planners.back().get();
    QQmlEngine::setObjectOwnership(p, QQmlEngine::CppOwnership);
    p->onStart();
    return p;
}

void MissionFixture::seedEveryKind(MissionPlanningController *planner, double lat, double lon) {
    // Positions are given as offsets from the start: with lat 47 and lon 8, item 2 lies at 47.004,
    // 8.002.
    auto item = [&](int seq, int command, double dLat, double dLon, double alt, double p1, double p2, double p3,
                    double p4) { return missiontest::item(seq, command, lat + dLat, lon + dLon, alt, p1, p2, p3, p4); };
    const std::vector<Waypoint> mission{
        item(0, 16, 0, 0, 0, 0, 0, 0, 0),
        item(1, 84, 0, 0, 40, 0, 1, 0, 0),
        item(2, 16, 0.004, 0.002, 120, 5, 2, 0, 0),
        item(3, 178, 0.004, 0.002, 0, 1, 22, -1, 0),
        item(4, 19, 0.007, 0.008, 120, 30, 1, 120, 1),
        item(5, 31, 0.003, 0.014, 150, 1, 90, 0, 0),
        item(6, 21, -0.002, 0.011, 0, 10, 1, 0, 0),
        item(7, 85, -0.004, 0.005, 60, 2, 0, 30, 90),
        item(8, 20, 0, 0, 0, 0, 0, 0, 0),
    };
    // As a download would bring it: the record holds the vehicle's mission and the planner takes
    // it (this adapter transfers nothing, so the planner reads the record at once).
    m_writer.updateWaypoints(mission, static_cast<int>(mission.size()));
    planner->downloadMission();
}

void MissionFixture::seedWithoutKinds(MissionPlanningController *planner, double lat, double lon) {
    using missiontest::item;
    Waypoint badLatitude = item(7, 16, lat, lon + 0.006, 120);
    // The latitude is spoiled after the item is built, so only the position is wrong and the rest
    // is an ordinary item.
    badLatitude.position.setLatitude(91);
    const std::vector<Waypoint> mission{
        item(0, 16, lat, lon, 0, 0, 0, 0, 0, Waypoint::kFrameGlobal),
        item(1, 22, lat + 0.001, lon, 30, 15),
        item(2, 16, lat + 0.003, lon + 0.002, 120, 0, 2),
        item(3, 178, 0, 0, 0, 0, 18, -1),
        item(4, 16, lat + 0.005, lon + 0.009, 120, 0, 2),
        item(5, 177, 0, 0, 0, 2, 1),
        item(6, 16, lat - 0.001, lon + 0.012, 100, 0, 2),
        badLatitude,
    };
    // The record has to be filled before the download is asked for, because the planner reads it
    // at once.
    m_writer.updateWaypoints(mission, static_cast<int>(mission.size()));
    planner->downloadMission();
}

void MissionFixture::setHeading(double heading) { m_writer.setHeading(heading); }

void MissionFixture::setAircraft(double latitude, double longitude) {
    m_writer.updatePosition(QGeoCoordinate(latitude, longitude));
}

void MissionFixture::settleDatabase() {
    // Finished database work may report back through an event, and that event may queue more work,
    // so one wait is not enough. Five rounds cover short chains of this kind; a longer one would
    // still be running on return.
    for (int i = 0; i < 5; ++i) {
        m_database->waitForIdle();
        QCoreApplication::processEvents();
    }
}
