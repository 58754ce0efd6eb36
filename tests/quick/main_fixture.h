#pragma once

#include "pages/main/main_controller.h"
#include "plugins/keep_awake.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"

#include <QObject>

#include <memory>
#include <vector>

// The flight screen's controller on fakes for the Qt Quick tests: a record fed by the test, a
// link flag the test sets, no keep-awake call, and tiles pointed at a closed loopback port.
class MainFixture : public QObject {
    Q_OBJECT
public:
    explicit MainFixture(QObject *parent = nullptr);
    ~MainFixture() override;

    // A fresh controller, started.
    Q_INVOKABLE MainController *controller();
    Q_INVOKABLE void setConnected(bool connected);
    Q_INVOKABLE void setParamProgress(int progress, bool complete);
    // A status text received from the vehicle now.
    Q_INVOKABLE void addStatusText(const QString &text, int severity);
    // The record as after a lost link.
    Q_INVOKABLE void clearRecord();

private:
    class NoKeepAwake : public KeepAwake {
    public:
        void acquire() override {}
        void release() override {}
        bool isHeld() const override { return false; }
    };
    NoKeepAwake m_keepAwake;
    ConnectionState m_connection;
    TelemetryWriter m_writer;
    std::unique_ptr<TelemetryService> m_telemetry;
    std::unique_ptr<MainController> m_controller;
    std::vector<std::unique_ptr<MainController>> m_previous;
};
