#include "router.h"

namespace sv {

Router::Router(ServiceRegistry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

QString Router::joinRouteName(const QString &parent, const QString &segment) {
    QString name = parent + segment;
    while (name.contains(QLatin1String("//")))
        name.replace(QLatin1String("//"), QLatin1String("/"));
    return name;
}

void Router::flatten(const RouteDef &def, const QString &prefix) {
    const QString name = joinRouteName(prefix, def.name);
    m_routes.push_back({name, def.page, def.binding, def.transition});
    for (const auto &child : def.children)
        flatten(child, name);
}

void Router::setRoutes(const std::vector<RouteDef> &routes) {
    m_routes.clear();
    for (const auto &def : routes)
        flatten(def, QString());
}

const Router::FlatRoute *Router::route(const QString &name) const {
    for (const auto &r : m_routes)
        if (r.name == name)
            return &r;
    return nullptr;
}

QString Router::pageOf(const QString &name) const {
    const FlatRoute *r = route(name);
    return r ? r->page : QString();
}

QString Router::currentRoute() const { return m_stack.empty() ? QString() : m_stack.back().name; }

QVariant Router::arguments() const { return m_stack.empty() ? QVariant() : m_stack.back().arguments; }

Router::Entry Router::open(const FlatRoute &route, const QVariant &arguments) {
    Entry entry{m_nextId++, route.name, arguments, m_registry.openScope()};
    if (route.binding) {
        const auto previous = m_registry.currentScope();
        m_registry.setCurrentScope(entry.scope);
        route.binding(m_registry);
        m_registry.setCurrentScope(previous);
    }
    return entry;
}

void Router::close(const Entry &entry) { m_registry.closeScope(entry.scope); }

bool Router::toNamed(const QString &name, const QVariant &arguments) {
    const FlatRoute *r = route(name);
    if (!r)
        return false;
    Entry entry = open(*r, arguments);
    m_stack.push_back(entry);
    emit pushed(entry.id, entry.name, r->page, arguments);
    emit stackChanged();
    return true;
}

bool Router::offAllNamed(const QString &name, const QVariant &arguments) {
    const FlatRoute *r = route(name);
    if (!r)
        return false;
    std::vector<Entry> old;
    old.swap(m_stack);
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        close(*it);
    Entry entry = open(*r, arguments);
    m_stack.push_back(entry);
    emit replacedAll(entry.id, entry.name, r->page, arguments);
    emit stackChanged();
    return true;
}

bool Router::back() {
    if (m_stack.size() <= 1)
        return false;
    Entry entry = m_stack.back();
    m_stack.pop_back();
    close(entry);
    emit popped(entry.id);
    emit stackChanged();
    return true;
}

} // namespace sv
