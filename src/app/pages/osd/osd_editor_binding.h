#pragma once

#include <reactive/router.h>

class OsdSettingsController;

namespace sv {
class ServiceRegistry;
}

// The route of the OSD layout editor. The editor works on the OSD settings controller of the
// flight-controller settings page below it; opened without that page, the route makes one of its
// own (only then), which closes with the route.
struct OsdEditorBinding {
    static void dependencies(sv::ServiceRegistry &registry);
    // The controller the editor shows: the settings page's, else the one registered.
    static OsdSettingsController *controller(sv::ServiceRegistry &registry);
    static sv::RouteDef route(QString name, QString page);
};
