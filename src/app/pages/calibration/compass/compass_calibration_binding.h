#pragma once

namespace sv {
class ServiceRegistry;
}

// The compass page's route binding: the controller is created at the page's first lookup and
// closed with the route.
class CompassCalibrationBinding {
public:
    static void dependencies(sv::ServiceRegistry &registry);
};
