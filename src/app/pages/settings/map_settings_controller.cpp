/*
 * Keeps the tile token in StorageUtil and exposes only whether one is there. Typed text goes
 * through normalizedToken before it is stored, and the flag changes only after the write succeeds,
 * so a refused or failed save leaves both the flag and any earlier state it showed untouched.
 */
#include "map_settings_controller.h"

#include "translations/app_translations.h"
#include "utils/storage_util.h"
#include "utils/ui_util.h"

#include <QRegularExpression>

namespace {
const QString kTokenKey = QStringLiteral("map_wmts_token");
}

MapSettingsController::MapSettingsController() {
    setHasWmtsToken(!StorageUtil::getString(kTokenKey).trimmed().isEmpty());
}

QString MapSettingsController::normalizedToken(const QString &text) {
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    // Trimming comes before the match because $ alone would also accept a final line break, and
    // lowering lets the pattern list only a-f.
    const QString token = text.trimmed().toLower();
    return hex32.match(token).hasMatch() ? token : QString();
}

bool MapSettingsController::saveWmtsToken(const QString &text) {
    const QString token = normalizedToken(text);
    if (token.isEmpty()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("map.settings.token.invalid")));
        return false;
    }
    if (!StorageUtil::setString(kTokenKey, token)) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("map.settings.token.save_failed")));
        return false;
    }
    setHasWmtsToken(true);
    UiUtil::showSuccessSnackBar(AppTranslations::tr(QStringLiteral("map.settings.token.saved")));
    return true;
}

void MapSettingsController::clearWmtsToken() {
    StorageUtil::setString(kTokenKey, QString());
    setHasWmtsToken(false);
}
