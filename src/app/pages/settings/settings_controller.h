#pragma once

#include <reactive/observable_property.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ConnectionState;

// The settings hub's controller, registered by the "/settings" route for as long as the route is
// on the stack: the application's version and build texts, the feedback type, and the hub's link
// summary, kept up to date from the connection state.
//
// Link summary: without a live link `linkConnected` is false and the hub shows its grey "not
// connected" text; with one, `linkBadge` is the link kind's label in the current language and
// `linkDetail` the peer (host:port, port (baud), or the Bluetooth device's name; empty when there
// is nothing to name).
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)
    SV_PROPERTY(QString, feedbackType, setFeedbackType, QStringLiteral("bug"))
    SV_READONLY_PROPERTY(bool, linkConnected, setLinkConnected, false)
    SV_READONLY_PROPERTY(QString, linkBadge, setLinkBadge, QString())
    SV_READONLY_PROPERTY(QString, linkDetail, setLinkDetail, QString())

public:
    // connection: the registered connection state when not given; none means "not connected".
    explicit SettingsController(ConnectionState *connection = nullptr);

    QString appVersion() const { return m_appVersion; }
    QString buildNumber() const { return m_buildNumber; }

private:
    void refreshLinkSummary();

    QPointer<ConnectionState> m_connection;
    QString m_appVersion = QStringLiteral("1.0.0");
    QString m_buildNumber = QStringLiteral("1");
};
