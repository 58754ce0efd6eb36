#pragma once

#include <reactive/router.h>

#include <vector>

// The one table of named routes: each route's page (a QML component of the library) and, where
// the page needs one, the binding that registers its controllers when the route opens.
class AppPages {
public:
    static std::vector<sv::RouteDef> routes();
    // The page shown for routes whose screen is not part of this build.
    static QString placeholderPage();
};

// The application's navigator, for services that move between pages (a successful connect
// closes the connection page).
class AppNavigation {
public:
    static void setRouter(sv::Router *router);
    static sv::Router *router();
    static void back();
};

// The binding of "/home": registers the long-lived services in their fixed order, then the
// flight screen's controller.
class MainBinding {
public:
    static void dependencies(sv::ServiceRegistry &registry);
};
