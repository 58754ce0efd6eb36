#pragma once

#include "service_registry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace sv {

// Finds a route's controller in the registry once its binding ran (creating a lazy one there).
using ControllerLookup = std::function<QObject *(ServiceRegistry &)>;

// The lookup of a route whose page works on the registered T.
template <typename T>
ControllerLookup routeController() {
    return [](ServiceRegistry &registry) -> QObject * { return registry.find<T>(); };
}

// One named route: its page (a QML component address), an optional binding that registers the
// page's controllers when the route opens, child routes declared under their own segment, and
// the controller handed to the page (found after the binding ran, in the route's scope).
struct RouteDef {
    QString name;
    QString page;
    std::function<void(ServiceRegistry &)> binding;
    std::vector<RouteDef> children;
    QString transition = QStringLiteral("default");
    ControllerLookup controller;
};

// A route whose page works on a T: the T is made (default-constructed) at the page's first lookup,
// in the route's scope, and closed with the route, so every visit starts from a new one.
template <typename T>
RouteDef controllerRoute(QString name, QString page, QString transition = QStringLiteral("default")) {
    return RouteDef{std::move(name),
                    std::move(page),
                    [](ServiceRegistry &registry) { registry.lazyPut<T>([] { return std::make_unique<T>(); }); },
                    {},
                    std::move(transition),
                    routeController<T>()};
}

// The navigation stack over a named-route table. Each opened route is an entry with its own
// registry scope: what its binding registers is closed when the entry leaves the stack.
// A child route runs only its own binding. QML follows the stack through the signals; each page
// is created with its route's name, arguments and controller (`controller`, null without one).
//
// Leaving a route takes its services out of the registry at once (a new route may register the
// same types), but closes and deletes them only after the page is gone (the host reports the page
// object with attachPage; its destruction counts) and never from inside the call that left the
// route: the close runs from the event loop. A controller that closes its own route therefore
// finishes its call on a live object.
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
        QPointer<QObject> controller;
        QPointer<QObject> page;
    };
    struct FlatRoute {
        QString name;
        QString page;
        std::function<void(ServiceRegistry &)> binding;
        QString transition;
        ControllerLookup controller;
    };

    explicit Router(ServiceRegistry &registry, QObject *parent = nullptr);
    // Closes the services of routes that left and were not closed yet.
    ~Router() override;

    // Flattens the table: a child is registered as parent name + segment, doubled "/" collapsed.
    void setRoutes(const std::vector<RouteDef> &routes);
    const std::vector<FlatRoute> &routes() const { return m_routes; }
    const FlatRoute *route(const QString &name) const;

    int depth() const { return static_cast<int>(m_stack.size()); }
    QString currentRoute() const;
    QVariant arguments() const;
    const std::vector<Entry> &stack() const { return m_stack; }

    Q_INVOKABLE bool hasRoute(const QString &name) const { return route(name) != nullptr; }
    // Every route of the table (children by their full names), in table order.
    Q_INVOKABLE QStringList routeNames() const;
    Q_INVOKABLE QString pageOf(const QString &name) const;
    // Opens a route on top of the stack.
    Q_INVOKABLE bool toNamed(const QString &name, const QVariant &arguments = {});
    // Replaces the whole stack by one route.
    Q_INVOKABLE bool offAllNamed(const QString &name, const QVariant &arguments = {});
    // Closes the top route; refuses to close the last one. Asked while a page is being handed
    // to the page host, the close runs right after the hand-over.
    Q_INVOKABLE bool back();
    // The page object shown for an entry: the entry's services are deleted only after it is gone.
    Q_INVOKABLE void attachPage(int entryId, QObject *page);
    // The controller handed to an entry's page (null without one).
    QObject *controllerOf(int entryId) const;
    // Routes that left the stack and whose services are not deleted yet.
    int retiringCount() const { return m_retiring; }

    static QString joinRouteName(const QString &parent, const QString &segment);

signals:
    void pushed(int entryId, const QString &name, const QString &page, const QVariant &arguments, QObject *controller);
    void popped(int entryId);
    void replacedAll(int entryId, const QString &name, const QString &page, const QVariant &arguments,
                     QObject *controller);
    void stackChanged();

private:
    void flatten(const RouteDef &def, const QString &prefix);
    Entry open(const FlatRoute &route, const QVariant &arguments);
    void retire(const Entry &entry);
    void finishLater(std::shared_ptr<DetachedServices> services);
    void closeRetired(const std::shared_ptr<DetachedServices> &services);
    void runDeferredBacks();

    ServiceRegistry &m_registry;
    // Services of routes that left, waiting for their close from the event loop. The router owns
    // them, never the queued call: Qt deletes calls still queued when the application object goes,
    // with the thread's event queue locked, and a service deleted there that posts anything (a
    // queued connection to its destroyed signal does) would hang the exit for ever.
    std::vector<std::shared_ptr<DetachedServices>> m_closing;
    std::vector<FlatRoute> m_routes;
    std::vector<Entry> m_stack;
    int m_nextId = 1;
    int m_retiring = 0;
    int m_handingOver = 0;   // inside pushed/replacedAll: the page host is showing a page
    int m_deferredBacks = 0; // backs asked for meanwhile, run once the page is shown
};

} // namespace sv
