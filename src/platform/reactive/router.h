#pragma once

#include "service_registry.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace sv {

// One named route: its page (a QML component address), an optional binding that registers the
// page's controllers when the route opens, and child routes declared under their own segment.
struct RouteDef {
    QString name;
    QString page;
    std::function<void(ServiceRegistry &)> binding;
    std::vector<RouteDef> children;
    QString transition = QStringLiteral("default");
};

// The navigation stack over a named-route table. Each opened route is an entry with its own
// registry scope: what its binding registers is closed when the entry leaves the stack.
// A child route runs only its own binding. QML follows the stack through the signals.
class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(QVariant arguments READ arguments NOTIFY stackChanged)

public:
    struct Entry {
        int id;
        QString name;
        QVariant arguments;
        ServiceRegistry::ScopeId scope;
    };
    struct FlatRoute {
        QString name;
        QString page;
        std::function<void(ServiceRegistry &)> binding;
        QString transition;
    };

    explicit Router(ServiceRegistry &registry, QObject *parent = nullptr);

    // Flattens the table: a child is registered as parent name + segment, doubled "/" collapsed.
    void setRoutes(const std::vector<RouteDef> &routes);
    const std::vector<FlatRoute> &routes() const { return m_routes; }
    const FlatRoute *route(const QString &name) const;

    int depth() const { return static_cast<int>(m_stack.size()); }
    QString currentRoute() const;
    QVariant arguments() const;
    const std::vector<Entry> &stack() const { return m_stack; }

    Q_INVOKABLE bool hasRoute(const QString &name) const { return route(name) != nullptr; }
    Q_INVOKABLE QString pageOf(const QString &name) const;
    // Opens a route on top of the stack.
    Q_INVOKABLE bool toNamed(const QString &name, const QVariant &arguments = {});
    // Replaces the whole stack by one route.
    Q_INVOKABLE bool offAllNamed(const QString &name, const QVariant &arguments = {});
    // Closes the top route; refuses to close the last one.
    Q_INVOKABLE bool back();

    static QString joinRouteName(const QString &parent, const QString &segment);

signals:
    void pushed(int entryId, const QString &name, const QString &page, const QVariant &arguments);
    void popped(int entryId);
    void replacedAll(int entryId, const QString &name, const QString &page, const QVariant &arguments);
    void stackChanged();

private:
    void flatten(const RouteDef &def, const QString &prefix);
    Entry open(const FlatRoute &route, const QVariant &arguments);
    void close(const Entry &entry);

    ServiceRegistry &m_registry;
    std::vector<FlatRoute> m_routes;
    std::vector<Entry> m_stack;
    int m_nextId = 1;
};

} // namespace sv
