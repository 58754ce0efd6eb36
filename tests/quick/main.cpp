/*
 * Starts the Qt Quick test program: it prepares the environment, registers the application's QML
 * types and offers the fixtures to the tests as singletons of Skyvane.Test 1.0. Qt Quick Test
 * calls the slots of Setup by name, first with the application ready, then with an engine, and at
 * the end for the cleanup. The fixtures are made once and shared by the test files, so a test has
 * to reset what it changes.
 */
#include "battery_fixture.h"
#include "calibration_fixture.h"
#include "compass_fixture.h"
#include "flight_records_fixture.h"
#include "main_fixture.h"
#include "link_fixture.h"
#include "route_fixture.h"
#include "settings_fixture.h"
#include "mission_fixture.h"
#include "failsafe_fixture.h"
#include "param_field_fixture.h"
#include "mode_fixture.h"
#include "osd_fixture.h"
#include "video_fixture.h"
#include "voice_fixture.h"
#include "reactive/service_registry.h"
#include "skyvane_main.h"
#include "support/qml_warning_guard.h"
#include "support/quiet_update_check.h"
#include "support/test_env.h"
#include "support/map_tiles.h"
#include "utils/storage_util.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <cstdlib>

// The slot names are fixed by Qt Quick Test, which finds them through the meta-object; a renamed
// slot would silently not be called. Q_OBJECT in a .cpp file is also why main.moc is included at
// the end.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        // The user folders are redirected before anything else, since the fixtures made below may
        // already open settings or files in their constructors.
        testenv::isolateUserDirs();
        testsupport::QmlWarningGuard::install();
        testenv::mapTilesFrom();
        skyvane::registerQmlTypes();
        testenv::quietUpdateCheck();
        // Registering an instance does not hand it to the engine. Each fixture is a child of this
        // object and is deleted with it, after cleanupTestCase() has cleared the services.
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "LinkFixture", new LinkFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "CalibrationFixture", new CalibrationFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "CompassFixture", new CompassFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "MainFixture", new MainFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "RouteFixture", new RouteFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "FlightRecordsFixture", new FlightRecordsFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "MissionFixture", new MissionFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "VideoFixture", new VideoFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "VoiceFixture", new VoiceFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "SettingsFixture", new SettingsFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "ParamFieldFixture", new ParamFieldFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "FailsafeFixture", new FailsafeFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "ModeFixture", new ModeFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "BatteryFixture", new BatteryFixture(this));
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "OsdFixture", new OsdFixture(this));
    }
    // With this path an import also looks in the compiled-in resources, so modules stored there
    // are found without files on disk.
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
    // The services go while the application still runs, as in the program: left to the exit
    // handlers, the update check's network thread closed its TLS connection after the
    // application, warned that no TLS backend was left, and the test library, already shut
    // down, crashed on the warning.
    void cleanupTestCase() { sv::ServiceRegistry::instance().clear(); }
};

SKYVANE_QUICK_TEST_MAIN(skyvane_quick, Setup)

#include "main.moc"
