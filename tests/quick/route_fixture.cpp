/*
 * Wires a real router to two test pages and a probe that counts its live instances, so tests can
 * see when a route's controller comes and goes.
 */
#include "route_fixture.h"

#include <QQmlEngine>
#include <QUrl>

ProbeController::ProbeController(sv::Router &router, int &alive)
    : m_router(router), m_alive(alive), m_label(QStringLiteral("probe")) {
    ++m_alive;
}

ProbeController::~ProbeController() { --m_alive; }

QString ProbeController::closeOwnRoute() {
    // Going back may release this controller while its method still runs; the lines below rely on
    // it being destroyed later, not at once.
    m_router.back();
    m_label += QStringLiteral(" done"); // still alive here
    return m_label;
}

RouteFixture::RouteFixture(QObject *parent) : QObject(parent), m_router(m_registry) {
    const QString dir = QStringLiteral(QUICK_TEST_SOURCE_DIR "/pages/");
    sv::RouteDef start{"/start", QUrl::fromLocalFile(dir + "StartPage.qml").toString(), nullptr};
    sv::RouteDef probe{"/probe", QUrl::fromLocalFile(dir + "ProbeView.qml").toString(), [this](sv::ServiceRegistry &r) {
                           r.lazyPut<ProbeController>(
                               [this] { return std::make_unique<ProbeController>(m_router, m_alive); });
                       }};
    probe.controller = sv::routeController<ProbeController>();
    m_router.setRoutes({start, probe});
}

// Destroying a probe writes to m_alive, which is declared after the registry and would be gone
// before it, so the registry is emptied here.
RouteFixture::~RouteFixture() { m_registry.clear(); }

QObject *RouteFixture::registeredProbe() {
    QObject *p = m_registry.isRegistered<ProbeController>() ? m_registry.find<ProbeController>() : nullptr;
    // Otherwise the QML engine could claim the parentless object and delete what the registry
    // owns.
    if (p)
        QQmlEngine::setObjectOwnership(p, QQmlEngine::CppOwnership);
    return p;
}
