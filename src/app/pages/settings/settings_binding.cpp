/*
 * Builds the settings controller around the registry's own ConnectionState and gives the registry
 * ownership of it.
 */
#include "settings_binding.h"

#include "settings_controller.h"

#include "states/connection_state.h"

#include <reactive/service_registry.h>

#include <memory>

void SettingsBinding::dependencies(sv::ServiceRegistry &registry) {
    registry.put(std::make_unique<SettingsController>(registry.find<ConnectionState>()));
}
