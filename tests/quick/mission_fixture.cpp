#include "mission_fixture.h"

#include "app/link/fake_adapter.h"
#include "app/mission_page/mission_items.h"
#include "pages/main/map_component_camera.h"
#include "utils/location_util.h"
#include "support/map_tiles.h"
#include "utils/storage_util.h"

#include <QCoreApplication>
#include <QQmlEngine>

MissionFixture::MissionFixture(QObject *parent) : QObject(parent) {
    m_telemetry = std::make_unique<TelemetryService>([](const QString &name, TelemetryData &d) {
        return std::make_unique<NullAdapter>(d, name);
    });
    m_telemetry->setAdapter(QStringLiteral("mavlink"));
    m_database = std::make_unique<DatabaseService>(m_dir.filePath(QStringLiteral("databases/flight_records.db")));
}

MissionFixture::~MissionFixture() {
    for (auto &p : m_planners)
        p->onClose();
    m_database->waitForIdle();
}

MissionPlanningController *MissionFixture::planner() {
    // No tile request leaves the machine: a closed loopback port, or the loopback tile server
    // named by SKYVANE_LOOK_TILES for a look by eye.
    testenv::mapTilesFrom(qEnvironmentVariable("SKYVANE_LOOK_TILES"));
    MissionPlanningController::Environment env;
    env.telemetry = m_telemetry.get();
    env.database = m_database.get();
    env.openLocation = [] { return std::make_unique<LocationStream>(); };
    m_planners.push_back(std::make_unique<MissionPlanningController>(env));
    MissionPlanningController *p = m_planners.back().get();
    QQmlEngine::setObjectOwnership(p, QQmlEngine::CppOwnership);
    p->onStart();
    return p;
}

void MissionFixture::seedEveryKind(MissionPlanningController *planner, double lat, double lon) {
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
    m_telemetry->telemetryData().updateWaypoints(mission, static_cast<int>(mission.size()));
    planner->downloadMission();
}

void MissionFixture::setHeading(double heading) { m_telemetry->telemetryData().setHeading(heading); }

void MissionFixture::setAircraft(double latitude, double longitude) {
    m_telemetry->telemetryData().setPosition(QGeoCoordinate(latitude, longitude));
}

void MissionFixture::settleDatabase() {
    for (int i = 0; i < 5; ++i) {
        m_database->waitForIdle();
        QCoreApplication::processEvents();
    }
}
