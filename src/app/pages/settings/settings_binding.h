#pragma once

namespace sv {
class ServiceRegistry;
}

// The binding of "/settings": registers the hub's SettingsController at once (neither lazily nor
// permanently), so it lives exactly as long as the route is on the stack and the pages opened
// above the hub find it by type.
class SettingsBinding {
public:
    static void dependencies(sv::ServiceRegistry &registry);
};
