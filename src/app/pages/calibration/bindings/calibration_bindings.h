#pragma once

namespace sv {
class ServiceRegistry;
}

// The route bindings of the calibration pages: each registers its page's controller lazily in
// the route's scope, so every visit starts from a new controller, closed with the route.
struct AccelerometerCalibrationBinding {
    static void dependencies(sv::ServiceRegistry &registry);
};
struct LevelCalibrationBinding {
    static void dependencies(sv::ServiceRegistry &registry);
};
struct AirspeedCalibrationBinding {
    static void dependencies(sv::ServiceRegistry &registry);
};
struct RCCalibrationBinding {
    static void dependencies(sv::ServiceRegistry &registry);
};
