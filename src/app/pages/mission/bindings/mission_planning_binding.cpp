/*
 * Registers a factory that builds the planner's controller with its default environment on first
 * use.
 */
#include "mission_planning_binding.h"

#include "pages/mission/controllers/mission_planning_controller.h"

#include <reactive/service_registry.h>

#include <memory>

void MissionPlanningBinding::dependencies(sv::ServiceRegistry &registry) {
    registry.lazyPut<MissionPlanningController>([] { return std::make_unique<MissionPlanningController>(); });
}
