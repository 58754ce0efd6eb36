#pragma once

#include <QtGlobal>

class QQmlEngine;

#if defined(SKYVANE_APP_BUILD)
#define SKYVANE_APP_EXPORT Q_DECL_EXPORT
#else
#define SKYVANE_APP_EXPORT Q_DECL_IMPORT
#endif

namespace skyvane {

// The application library's entry point: runs the start-up on the engine's event loop and shows
// the first page when it completes. Returns at once.
SKYVANE_APP_EXPORT void appMain(QQmlEngine &engine);

// Registers the library's C++ objects for QML under "Skyvane.Core" (also used by QML tests).
SKYVANE_APP_EXPORT void registerQmlTypes();

} // namespace skyvane
