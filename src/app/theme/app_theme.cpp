#include "app_theme.h"

#include <QJSEngine>

AppTheme &AppTheme::lightTheme() {
    static AppTheme *theme = new AppTheme();
    return *theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(&lightTheme(), QJSEngine::CppOwnership);
    return &lightTheme();
}

QColor AppTheme::withAlpha(const QColor &color, int percent) {
    // 2.55 x N with halves rounded up, in exact integer arithmetic: 12.75 -> 13, 25.5 -> 26, 127.5 -> 128
    // (2.55 has no exact binary form, so the floating-point product can land just below a half).
    const int alpha = (255 * percent + 50) / 100;
    QColor result = color;
    result.setAlpha(alpha);
    return result;
}
