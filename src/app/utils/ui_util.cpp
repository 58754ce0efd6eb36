#include "ui_util.h"

#include "translations/app_translations.h"

UiUtil &UiUtil::instance() {
    static UiUtil *util = new UiUtil();
    return *util;
}

void UiUtil::show(const QString &kind, const QString &message) {
    emit toastRequested(kind, AppTranslations::tr(kind), message, durationMs(kind));
}
