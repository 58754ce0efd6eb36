#pragma once

#include "models/telemetry_writer.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <QObject>
#include <QPointer>

// A route controller built on nothing but the fixture: it counts its live instances and can close
// its own route from inside one of its methods.
class ProbeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
public:
    ProbeController(sv::Router &router, int &alive);
    ~ProbeController() override;
    QString label() const { return m_label; }
    // Leaves its own route, then keeps using its own members.
    Q_INVOKABLE QString closeOwnRoute();

private:
    sv::Router &m_router;
    int &m_alive;
    QString m_label;
};

// The Qt Quick tests' own router over a small table ("/start" without a controller, "/probe" whose
// binding registers a ProbeController lazily) and a live record to try writes on.
// QML: `import Skyvane.Test` and the singleton RouteFixture.
class RouteFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *router READ router CONSTANT)
    Q_PROPERTY(int controllersAlive READ controllersAlive)
    Q_PROPERTY(QObject *record READ record CONSTANT)

public:
    explicit RouteFixture(QObject *parent = nullptr);
    ~RouteFixture() override;

    QObject *router() { return &m_router; }
    int controllersAlive() const { return m_alive; }
    QObject *record() { return &m_record; }

    // The record's altitude as C++ sees it, and a write the way an adapter makes it.
    Q_INVOKABLE double recordAltitude() const { return m_record.altitude(); }
    Q_INVOKABLE void adapterSetsAltitude(double v) { m_writer.setAltitude(v); }
    // The controller the registry holds now (null when none).
    Q_INVOKABLE QObject *registeredProbe();

private:
    sv::ServiceRegistry m_registry;
    sv::Router m_router;
    TelemetryWriter m_writer;
    TelemetryData &m_record = m_writer.data();
    int m_alive = 0;
};
