#pragma once

namespace sv {
class ServiceRegistry;
}

// What the "/parameters" route registers when it opens: the page's controller, made at the
// page's first lookup and closed with the route.
class ParametersBinding {
public:
    static void dependencies(sv::ServiceRegistry &registry);
};
