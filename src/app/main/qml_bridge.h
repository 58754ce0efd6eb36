#pragma once

#include <QObject>
#include <QString>

// Small QML-facing helpers of the shell: the store the privacy page writes and the way out.
class ShellBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE bool storeBool(const QString &key, bool value);
    Q_INVOKABLE bool storedBool(const QString &key) const;
    // The device language as the interface locale: "zh_CN" for a Chinese device, else "en_US".
    Q_INVOKABLE QString deviceLocaleName() const;
    Q_INVOKABLE void quit();
};

// The long-lived services for QML, looked up in the registry (null until "/home" registered them).
// `changed` is told only when one of them really changed (a registration or a close), not on
// every navigation.
class ServicesBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *connectionState READ connectionState NOTIFY changed)
    Q_PROPERTY(QObject *connectionService READ connectionService NOTIFY changed)
    Q_PROPERTY(QObject *telemetryService READ telemetryService NOTIFY changed)
    Q_PROPERTY(QObject *telemetry READ telemetry NOTIFY changed)

public:
    using QObject::QObject;
    QObject *connectionState() const;
    QObject *connectionService() const;
    QObject *telemetryService() const;
    QObject *telemetry() const;

    // Looks the services up again; emits `changed` if any differs from what QML last saw.
    void refresh();

signals:
    void changed();

private:
    QObject *m_seen[4] = {};
};
