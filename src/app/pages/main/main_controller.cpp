#include "main_controller.h"

#include "plugins/desktop_platform.h"
#include "states/app_state.h"

MainController::MainController() = default;

void MainController::onStart() {
    DesktopPlatform::setWakeLock(true);
    AppState::instance().init();
}

void MainController::onClose() { DesktopPlatform::setWakeLock(false); }
