#include "app_sim_fixture.h"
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
};

SKYVANE_QUICK_TEST_MAIN(skyvane_quick_app, Setup)

#include "main.moc"
