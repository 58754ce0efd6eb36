/*
 * Runs the start-up steps in a fixed order and stops at the first failure that matters.
 * initBasicServices goes through system configuration and then storage, map cache, refresh rate
 * and language; the failing step's text travels back through the error pointer and is logged there
 * once. Storage has to come before the language and before initialRoute, because both read from
 * it.
 */
#include "app_startup.h"

#include "plugins/desktop_platform.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/map_cache_util.h"
#include "utils/storage_util.h"

#include <QLocale>

AppStartup::Steps AppStartup::platformSteps() {
    // The values are matched to the fields of Steps by position, and most share one type, so two
    // swapped entries would still compile.
    return Steps{
        &DesktopPlatform::setLandscapeOnly,
        &DesktopPlatform::setImmersiveSticky,
        &DesktopPlatform::setSystemOverlayStyle,
        [](QString *e) { return StorageUtil::init(e); },
        [](QString *e) { return MapCacheUtil::init(e); },
        &DesktopPlatform::setHighestRefreshRate,
    };
}

bool AppStartup::initSystemConfig(const Steps &steps, QString *error) {
    // A step left empty is skipped and counts as done.
    if (steps.landscapeOnly && !steps.landscapeOnly(error))
        return false;
    if (steps.immersiveMode && !steps.immersiveMode(error))
        return false;
    if (steps.overlayStyle)
        steps.overlayStyle();
    return true;
}

bool AppStartup::initBasicUtils(const Steps &steps, QString *error) {
    if (steps.storageInit && !steps.storageInit(error))
        return false;
    if (steps.mapCacheInit && !steps.mapCacheInit(error))
        return false;
    // A failed refresh rate is only logged, and its text is kept in a separate variable so that it
    // does not pass for a start-up failure.
    QString refreshError;
    if (steps.highestRefreshRate && !steps.highestRefreshRate(&refreshError))
        LogUtil::e(QStringLiteral("设置刷新率失败: ") + refreshError);
    applyStoredLanguage();
    return true;
}

bool AppStartup::initBasicServices(const Steps &steps) {
    QString error;
    // The second group does not run when the first fails, so error holds the text of the step that
    // stopped the start-up.
    if (!initSystemConfig(steps, &error) || !initBasicUtils(steps, &error)) {
        LogUtil::e(QStringLiteral("基础服务初始化失败: ") + error);
        return false;
    }
    return true;
}

void AppStartup::applyStoredLanguage() {
    // Unreadable translation tables are reported but do not stop the start-up.
    for (const QString &problem : AppTranslations::instance().unreadableTables())
        LogUtil::e(QStringLiteral("翻译表格式错误: ") + problem);
    const QString stored = StorageUtil::getString(QStringLiteral("language"));
    if (stored.isEmpty()) {
        AppTranslations::instance().setLocale(QLocale::system());
        return;
    }
    const QStringList parts = stored.split(QLatin1Char('_'));
    // "zh_CN" splits into "zh" and "CN" and is applied; a text without exactly one underscore
    // leaves the current locale unchanged.
    if (parts.size() == 2)
        AppTranslations::instance().setLocale(QLocale(parts[0] + QLatin1Char('_') + parts[1]));
}

QString AppStartup::initialRoute() {
    return StorageUtil::getBool(QStringLiteral("privacy_is_agreed")) ? QStringLiteral("/home")
                                                                     : QStringLiteral("/privacy");
}
