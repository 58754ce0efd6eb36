#pragma once

#include "pages/mission/controllers/mission_planning_controller.h"
#include "services/database/database_service.h"
#include "services/telemetry/telemetry_service.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class ConnectionService;
class ConnectionState;
class QProcess;

// The mission planner's surroundings for Qt Quick tests and the look-by-eye harness: a telemetry
// service on a MAVLink adapter that sends nothing, a database in a temporary folder, no device
// location, tiles pointed at a closed loopback port, and fresh planners the tests hand to views.
// QML: `import Skyvane.Test` and the singleton MissionFixture.
class MissionFixture : public QObject {
    Q_OBJECT
public:
    explicit MissionFixture(QObject *parent = nullptr);
    ~MissionFixture() override;

    // A new planner, started; the previous one stays alive until the fixture goes (its view may
    // still be on its way out).
    Q_INVOKABLE MissionPlanningController *planner();
    // A plan of every kind plus one item whose command has no kind here (DO_CHANGE_SPEED), as a
    // download would bring it, around a point.
    Q_INVOKABLE void seedEveryKind(MissionPlanningController *planner, double latitude, double longitude);
    // A mission with commands that have no kind here: TAKEOFF, waypoints, DO_CHANGE_SPEED, DO_JUMP
    // back to item 2 once, and a waypoint whose latitude is 91.
    Q_INVOKABLE void seedWithoutKinds(MissionPlanningController *planner, double latitude, double longitude);
    Q_INVOKABLE void setHeading(double heading);
    Q_INVOKABLE void setAircraft(double latitude, double longitude);
    // Completes pending answers of the database (saved sets).
    Q_INVOKABLE void settleDatabase();

    // The real thing, for a look by eye: starts skyvane-sim on 127.0.0.1 (any free port), ending
    // uploads with MISSION_ACK `ackError` (0: accepted), links to it over TCP and returns a
    // planner on that link; null when the simulator does not come up. simLinked() once the
    // vehicle's protocol is known.
    Q_INVOKABLE MissionPlanningController *plannerOnSim(int ackError);
    Q_INVOKABLE bool simLinked() const;
    // The look-by-eye harness at 1024 x 700 instead of 1280 x 800 (SKYVANE_LOOK_SMALL set).
    Q_INVOKABLE bool smallLook() const { return qEnvironmentVariableIsSet("SKYVANE_LOOK_SMALL"); }
    // Adds `count` waypoints around a point to a plan; item `badNumber` (1-based, 0: none) gets
    // latitude 91.
    Q_INVOKABLE void planAround(MissionPlanningController *planner, double latitude, double longitude, int count,
                                int badNumber);

private:
    MissionPlanningController *startPlanner(TelemetryService *telemetry);
    QTemporaryDir m_dir;
    TelemetryWriter m_writer;
    std::unique_ptr<TelemetryService> m_telemetry;
    std::unique_ptr<DatabaseService> m_database;
    std::vector<std::unique_ptr<MissionPlanningController>> m_planners;
    // The simulator run.
    std::unique_ptr<QProcess> m_sim;
    std::unique_ptr<QTemporaryDir> m_simStore;
    std::unique_ptr<ConnectionState> m_simState;
    std::unique_ptr<TelemetryService> m_simTelemetry;
    std::unique_ptr<ConnectionService> m_simConnection;
};
