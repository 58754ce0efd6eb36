#include "app_sim_fixture.h"
#include "reactive/service_registry.h"
#include "skyvane_main.h"
#include "support/qml_warning_guard.h"
#include "support/quiet_update_check.h"
#include "support/test_env.h"

#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        testenv::isolateUserDirs();
        testsupport::QmlWarningGuard::install();
        skyvane::registerQmlTypes();
        testenv::quietUpdateCheck();
        qmlRegisterSingletonInstance("Skyvane.Test", 1, 0, "AppSim", new AppSimFixture(this));
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
    // The services go while the application still runs, as in the program: left to the exit
    // handlers, the update check's network thread closed its TLS connection after the
    // application, warned that no TLS backend was left, and the test library, already shut
    // down, crashed on the warning.
    void cleanupTestCase() { sv::ServiceRegistry::instance().clear(); }
};

SKYVANE_QUICK_TEST_MAIN(skyvane_quick_app, Setup)

#include "main.moc"
