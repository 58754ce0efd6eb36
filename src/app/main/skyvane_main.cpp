#include "skyvane_main.h"

#include "qml_bridge.h"

#include "plugins/desktop_platform.h"
#include "routes/app_pages.h"
#include "startup/app_startup.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/storage_util.h"

#include "map/map_qml.h"

#include <reactive/service_registry.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTimer>
#include <QUrl>

#include <exception>

bool ShellBridge::storeBool(const QString &key, bool value) { return StorageUtil::setBool(key, value); }

bool ShellBridge::storedBool(const QString &key) const { return StorageUtil::getBool(key); }

QString ShellBridge::deviceLocaleName() const {
    return QLocale::system().language() == QLocale::Chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US");
}

void ShellBridge::quit() { QCoreApplication::quit(); }

// The QML module "Skyvane.Core" is built into skyvane_core, a static library: its C++ types
// register themselves (QML_ELEMENT and friends) the first time an engine imports the module, once
// its generated registration is linked in. Nothing else refers to that code, so the linker would
// leave it out of this library; this reference keeps it.
extern void qml_register_types_Skyvane_Core();
[[gnu::used]] static void (*const keepCoreTypes)() = &qml_register_types_Skyvane_Core;

namespace skyvane {

namespace {
// Every window of this program draws flat 2D content: no item is 3D, and no clipped item is
// rotated (scissors do every clip). So the windows go without depth and stencil buffers, and the
// scene graph draws items back to front in one pass. On a GPU that changes little; a software
// rasteriser (a machine without one, a virtual machine, a remote desktop) skips a depth test per
// pixel and takes its fast paths for plain rectangles: connected and idle on the flight screen
// it draws each frame for about a sixth less CPU. Qt reads both names once, when the first
// window is made; set by the user, they stay as given.
void useFlatSceneGraph() {
    for (const char *name : {"QSG_NO_DEPTH_BUFFER", "QSG_NO_STENCIL_BUFFER"})
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, "1");
}

// The shell: the toast overlay around the navigator, light theme only, starting at the route.
void runShell(QQmlEngine &engine, const QString &initialRoute) {
    // The shell starts in the device language; the stored one returns when AppState loads.
    AppTranslations::instance().setLocale(QLocale::system());
    auto *appEngine = qobject_cast<QQmlApplicationEngine *>(&engine);
    if (!appEngine)
        return;
    appEngine->setInitialProperties({{QStringLiteral("initialRoute"), initialRoute}});
    appEngine->load(QUrl(QStringLiteral("qrc:/Skyvane/qml/Main.qml")));
}
} // namespace

void registerQmlTypes() {
    // "Skyvane.Core" and "Skyvane" register their own types; the map component's module does not.
    sv::map::registerQmlTypes();
}

void appMain(QQmlEngine &engine) {
    // The crash-report guard: on this platform it only runs the start-up and logs what escapes.
    try {
        useFlatSceneGraph();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerQmlTypes();
        // The route table's router exists before the first page asks for it.
        AppRouter::instance();
        engine.addImportPath(QStringLiteral("qrc:/"));
        DesktopPlatform::setWakeLock(true);
        // The services go with the engine, while the application object still runs: left to the
        // process's end they would be destroyed after it, when their threads' event loops can no
        // longer be asked to stop (the speech thread's end waited for ever).
        QObject::connect(&engine, &QObject::destroyed, [] { sv::ServiceRegistry::instance().clear(); });
        // The rest runs on the event loop; this function returns at once.
        QTimer::singleShot(0, &engine, [&engine] {
            if (!AppStartup::initBasicServices(AppStartup::platformSteps())) {
                // Logged; no page is shown, and the program ends instead of running on with no
                // window that could close it.
                QCoreApplication::exit(1);
                return;
            }
            runShell(engine, AppStartup::initialRoute());
        });
        // The crash-report client answers that this platform is not supported; nothing uses it.
        (void)DesktopPlatform::crashReportInit();
    } catch (const std::exception &e) {
        LogUtil::e(QString::fromUtf8(e.what()));
    }
}

} // namespace skyvane
