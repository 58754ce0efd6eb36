// Which OSD settings controller the editor's route hands its page.
#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/fc_settings/osd_settings_controller.h"
#include "pages/osd/osd_editor_binding.h"
#include "services/telemetry/telemetry_service.h"

#include <reactive/service_registry.h>

#include <gtest/gtest.h>

namespace {

TEST(OsdEditorBindingTest, UsesTheSettingsPagesControllerElseMakesOne) {
    TelemetryService telemetry;
    ParamFieldEnv env{&telemetry, [] { return false; }};
    {
        // Over the settings page: its OSD tab, nothing registered by the route.
        sv::ServiceRegistry registry;
        auto *page = registry.put(std::make_unique<FcSettingsController>(env));
        auto *tab = qobject_cast<OsdSettingsController *>(page->tab(FcSettingsController::Osd));
        ASSERT_NE(tab, nullptr);
        OsdEditorBinding::dependencies(registry);
        EXPECT_EQ(OsdEditorBinding::controller(registry), tab);
        EXPECT_EQ(OsdEditorBinding::route("/osd_canvas", {}).controller(registry), tab);
    }
    {
        // Alone: the route makes its own, once.
        sv::ServiceRegistry registry;
        EXPECT_EQ(OsdEditorBinding::controller(registry), nullptr);
        OsdEditorBinding::dependencies(registry);
        OsdSettingsController *made = OsdEditorBinding::controller(registry);
        ASSERT_NE(made, nullptr);
        OsdEditorBinding::dependencies(registry);
        EXPECT_EQ(OsdEditorBinding::controller(registry), made);
        EXPECT_FALSE(made->isHdMode());
    }
}

} // namespace
