#pragma once

#include <reactive/router.h>

#include <QtQml/qqml.h>

#include <vector>

// The one table of named routes: each route's page (a QML component of the library) and, where
// the page needs one, the binding that registers its controllers when the route opens.
class AppPages {
public:
    static std::vector<sv::RouteDef> routes();
    // The page shown for routes whose screen is not part of this build.
    static QString placeholderPage();
};

// The binding of "/home": registers the long-lived services in their fixed order, then the
// flight screen's controller.
class MainBinding {
public:
    static void dependencies(sv::ServiceRegistry &registry);
};

// The application's router over the table: one per process, made at its first use and registered
// permanently in the process-wide registry, where pages and services find it by type.
// QML: the singleton "Router" (the engine does not own it).
struct AppRouter {
    Q_GADGET
    QML_FOREIGN(sv::Router)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON
public:
    static sv::Router &instance();
    static sv::Router *create(QQmlEngine *, QJSEngine *);
};
