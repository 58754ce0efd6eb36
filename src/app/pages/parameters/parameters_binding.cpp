/*
 * Registers a factory that builds the page's controller with its default services when it runs.
 */
#include "parameters_binding.h"

#include "pages/parameters/parameters_controller.h"

#include <reactive/service_registry.h>

#include <memory>

void ParametersBinding::dependencies(sv::ServiceRegistry &registry) {
    registry.lazyPut<ParametersController>([] { return std::make_unique<ParametersController>(); });
}
