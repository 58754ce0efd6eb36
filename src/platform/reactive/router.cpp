/*
 * Flattens a tree of routes into one table searched by name and keeps a stack of opened entries
 * over it. Opening a route creates a registry scope, runs the binding and controller lookup in it,
 * pushes the entry and announces it by signal. Services of an entry that leaves are detached at
 * once, wait for a page that still stands to be destroyed, then pass through m_closing to a queued
 * call that closes them. setRoutes() has to come before navigation, since unknown names are
 * refused.
 */
#include "router.h"

#include <QJSEngine>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace sv {

Router::Router(ServiceRegistry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

Router::~Router() {
    // The list is emptied first, so a closeRetired() reached during these closes finds nothing to
    // close twice.
    for (const auto &services : std::exchange(m_closing, {}))
        services->close();
    m_retiring = 0;
}

QString Router::joinRouteName(const QString &parent, const QString &segment) {
    QString name = parent + segment;
    // One pass can leave a new pair: "///" becomes "//", and only the second pass gives "/".
    while (name.contains(QLatin1String("//")))
        name.replace(QLatin1String("//"), QLatin1String("/"));
    return name;
}

void Router::flatten(const RouteDef &def, const QString &prefix) {
    const QString name = joinRouteName(prefix, def.name);
    m_routes.push_back({name, def.page, def.binding, def.transition, def.controller});
    for (const auto &child : def.children)
        flatten(child, name);
}

void Router::setRoutes(const std::vector<RouteDef> &routes) {
    m_routes.clear();
    for (const auto &def : routes)
        flatten(def, QString());
}

// With duplicate names the first in table order wins. The pointer leads into m_routes, so
// setRoutes() invalidates it.
const Router::FlatRoute *Router::route(const QString &name) const {
    for (const auto &r : m_routes)
        if (r.name == name)
            return &r;
    return nullptr;
}

QStringList Router::routeNames() const {
    QStringList names;
    for (const FlatRoute &r : m_routes)
        names << r.name;
    return names;
}

QString Router::pageOf(const QString &name) const {
    const FlatRoute *r = route(name);
    return r ? r->page : QString();
}

QString Router::currentRoute() const { return m_stack.empty() ? QString() : m_stack.back().name; }

QVariant Router::arguments() const { return m_stack.empty() ? QVariant() : m_stack.back().arguments; }

Router::Entry Router::open(const FlatRoute &route, const QVariant &arguments) {
    Entry entry{m_nextId++, route.name, arguments, m_registry.openScope(), {}, {}};
    const auto previous = m_registry.currentScope();
    // The binding and the lookup both work on the current scope, so it is switched for them and
    // put back afterwards.
    m_registry.setCurrentScope(entry.scope);
    if (route.binding)
        route.binding(m_registry);
    if (route.controller) {
        entry.controller = route.controller(m_registry);
        // The registry owns it; the page only borrows it.
        if (entry.controller)
            QJSEngine::setObjectOwnership(entry.controller, QJSEngine::CppOwnership);
    }
    m_registry.setCurrentScope(previous);
    return entry;
}

QObject *Router::controllerOf(int entryId) const {
    for (const auto &e : m_stack)
        if (e.id == entryId)
            return e.controller;
    return nullptr;
}

// Only entries still on the stack are found, so the page must be reported before its route leaves.
void Router::attachPage(int entryId, QObject *page) {
    for (auto &e : m_stack)
        if (e.id == entryId)
            e.page = page;
}

void Router::retire(const Entry &entry) {
    auto services = std::make_shared<DetachedServices>(m_registry.detachScope(entry.scope));
    if (services->empty())
        return;
    ++m_retiring;
    QObject *page = entry.page.data();
    if (!page) {
        finishLater(services);
        return;
    }
    // The page still stands (a leaving transition): the services go once it is destroyed.
    connect(page, &QObject::destroyed, this, [this, services] { finishLater(services); });
}

void Router::finishLater(std::shared_ptr<DetachedServices> services) {
    // From the event loop, so no call of the route's services is still running.
    m_closing.push_back(services);
    QMetaObject::invokeMethod(
        this,
        [this, weak = std::weak_ptr<DetachedServices>(services)] {
            if (const auto held = weak.lock())
                closeRetired(held);
        },
        Qt::QueuedConnection);
}

void Router::closeRetired(const std::shared_ptr<DetachedServices> &services) {
    const auto it = std::find(m_closing.begin(), m_closing.end(), services);
    if (it == m_closing.end())
        return;
    // Taken off the list and the count before close(), so code that close() reaches no longer sees
    // it; the caller's pointer keeps it alive.
    m_closing.erase(it);
    --m_retiring;
    services->close();
}

bool Router::toNamed(const QString &name, const QVariant &arguments) {
    const FlatRoute *r = route(name);
    if (!r)
        return false;
    Entry entry = open(*r, arguments);
    // Pushed before the signal so that a handler can already call attachPage() with this id.
    m_stack.push_back(entry);
    ++m_handingOver;
    emit pushed(entry.id, entry.name, r->page, arguments, entry.controller);
    --m_handingOver;
    emit stackChanged();
    runDeferredBacks();
    return true;
}

void Router::runDeferredBacks() {
    while (m_handingOver == 0 && m_deferredBacks > 0) {
        // Counted down before back(), whose depth check includes the waiting closes; the loop also
        // ends if back() refuses.
        --m_deferredBacks;
        back();
    }
}

bool Router::offAllNamed(const QString &name, const QVariant &arguments) {
    const FlatRoute *r = route(name);
    if (!r)
        return false;
    std::vector<Entry> old;
    old.swap(m_stack);
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        retire(*it);
    Entry entry = open(*r, arguments);
    m_stack.push_back(entry);
    ++m_handingOver;
    emit replacedAll(entry.id, entry.name, r->page, arguments, entry.controller);
    --m_handingOver;
    emit stackChanged();
    runDeferredBacks();
    return true;
}

bool Router::back() {
    // Waiting closes count as done: at depth 3 two can be deferred, and a third is refused because
    // 3 <= 1 + 2.
    if (m_stack.size() <= size_t(1 + m_deferredBacks))
        return false;
    if (m_handingOver > 0) {
        // A page closing itself while it is being shown (its argument is unusable): the page
        // host is still in the middle of showing it, so the close waits until that is done.
        ++m_deferredBacks;
        return true;
    }
    Entry entry = m_stack.back();
    m_stack.pop_back();
    emit popped(entry.id);
    // Retired after popped, so a page that a handler deleted already reads as null here and its
    // services need not wait for it.
    retire(entry);
    emit stackChanged();
    return true;
}

} // namespace sv
