#pragma once

namespace sv {
class ServiceRegistry;
}

// The planner route's binding: its controller is created lazily in the route's scope, so every
// visit starts with an empty plan, and closed with the route.
struct MissionPlanningBinding {
    static void dependencies(sv::ServiceRegistry &registry);
};
