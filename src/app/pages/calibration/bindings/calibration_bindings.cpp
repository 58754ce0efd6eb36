/*
 * Registers a factory for the controller of each of four calibration pages. The factories run
 * later, when a controller is first needed, so registering costs no telemetry work.
 */
#include "calibration_bindings.h"

#include "pages/calibration/controllers/accelerometer_calibration_controller.h"
#include "pages/calibration/controllers/airspeed_calibration_controller.h"
#include "pages/calibration/controllers/level_calibration_controller.h"
#include "pages/calibration/controllers/rc_calibration_controller.h"

#include <reactive/service_registry.h>

#include <memory>

namespace {
// T must be constructible without arguments. The unique_ptr passes ownership to the registry, so
// nothing here keeps a pointer to the controller.
template <typename T>
void lazyController(sv::ServiceRegistry &registry) {
    registry.lazyPut<T>([] { return std::make_unique<T>(); });
}
} // namespace

void AccelerometerCalibrationBinding::dependencies(sv::ServiceRegistry &registry) {
    lazyController<AccelerometerCalibrationController>(registry);
}
void LevelCalibrationBinding::dependencies(sv::ServiceRegistry &registry) {
    lazyController<LevelCalibrationController>(registry);
}
void AirspeedCalibrationBinding::dependencies(sv::ServiceRegistry &registry) {
    lazyController<AirspeedCalibrationController>(registry);
}
void RCCalibrationBinding::dependencies(sv::ServiceRegistry &registry) {
    lazyController<RCCalibrationController>(registry);
}
