#pragma once

#include "pages/mission/controllers/mission_planning_controller.h"
#include "services/database/database_service.h"
#include "services/telemetry/telemetry_service.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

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
    Q_INVOKABLE void setHeading(double heading);
    Q_INVOKABLE void setAircraft(double latitude, double longitude);
    // Completes pending answers of the database (saved sets).
    Q_INVOKABLE void settleDatabase();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TelemetryService> m_telemetry;
    std::unique_ptr<DatabaseService> m_database;
    std::vector<std::unique_ptr<MissionPlanningController>> m_planners;
};
