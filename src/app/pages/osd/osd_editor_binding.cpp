/*
 * Gives the layout editor's route its OSD settings controller, registering a new one only when the
 * lookup finds none.
 */
#include "osd_editor_binding.h"

#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/fc_settings/osd_settings_controller.h"

#include <reactive/service_registry.h>

OsdSettingsController *OsdEditorBinding::controller(sv::ServiceRegistry &registry) {
    // The settings page's tab comes first, so it wins even if a separate controller is registered.
    if (auto *page = registry.find<FcSettingsController>())
        if (auto *tab = qobject_cast<OsdSettingsController *>(page->tab(FcSettingsController::Osd)))
            return tab;
    return registry.find<OsdSettingsController>();
}

void OsdEditorBinding::dependencies(sv::ServiceRegistry &registry) {
    if (controller(registry))
        return;
    // Started inside the builder, so whoever receives this controller gets it already started.
    registry.lazyPut<OsdSettingsController>([] {
        auto made = std::make_unique<OsdSettingsController>(ParamFieldEnv::defaults());
        // Its own full-list request when the record is empty, as the settings page would send.
        made->start(false);
        return made;
    });
}

// The lookup is passed as a function and runs against the registry it is handed, so the route
// itself holds no controller.
sv::RouteDef OsdEditorBinding::route(QString name, QString page) {
    return sv::RouteDef{std::move(name),
                        std::move(page),
                        &OsdEditorBinding::dependencies,
                        {},
                        QStringLiteral("default"),
                        [](sv::ServiceRegistry &registry) -> QObject * { return controller(registry); }};
}
