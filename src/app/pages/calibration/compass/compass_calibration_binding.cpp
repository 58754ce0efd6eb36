/*
 * Hands the registry a factory that builds the compass controller with its default telemetry
 * environment.
 */
#include "compass_calibration_binding.h"

#include "compass_calibration_controller.h"

#include <reactive/service_registry.h>

void CompassCalibrationBinding::dependencies(sv::ServiceRegistry &registry) {
    registry.lazyPut<CompassCalibrationController>([] { return std::make_unique<CompassCalibrationController>(); });
}
