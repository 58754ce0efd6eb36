#include "skyvane_main.h"

#include <QQmlApplicationEngine>
#include <QUrl>

namespace skyvane {

void registerQmlTypes() {}

void appMain(QQmlEngine &engine) {
    registerQmlTypes();
    if (auto *appEngine = qobject_cast<QQmlApplicationEngine *>(&engine)) {
        appEngine->addImportPath(QStringLiteral("qrc:/"));
        appEngine->load(QUrl(QStringLiteral("qrc:/Skyvane/qml/Main.qml")));
    }
}

} // namespace skyvane
