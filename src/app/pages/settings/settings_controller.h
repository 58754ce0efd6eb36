#pragma once

#include <reactive/observable_property.h>

#include <QObject>
#include <QFuture>
#include <QPointer>
#include <QUrl>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "services/update/version_service.h"
#include "utils/package_info.h"
#include "utils/url_opener_util.h"

#include <functional>

class ConnectionState;

// The settings hub's controller, registered by the "/settings" route for as long as the route is
// on the stack: the application's version and build texts, the feedback type, and the hub's link
// summary, kept up to date from the connection state. It also serves the about and feedback pages:
// the manual update check (through the flight screen's update service), the website, and the
// feedback form, which is kept as a text file in the application's data folder (nothing is sent).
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
    Q_PROPERTY(bool isCheckingUpdate READ isCheckingUpdate NOTIFY isCheckingUpdateChanged)

public:
    static const QUrl kWebsite;

    // Unset members come from the registry and the platform.
    struct Environment {
        // None means "not connected".
        ConnectionState *connection = nullptr;
        VersionService *versionService = nullptr;
        // The running version and build; throws when unavailable.
        std::function<PackageInfo()> packageInfo;
        UrlOpenerUtil::Opener opener; // the system's when empty
        // Where feedback reports are kept; the application's data folder when empty.
        QString feedbackFolder;
        // Leaves the feedback page; the router's back when not given.
        std::function<void()> navigateBack;
    };

    // connection: the registered connection state when not given.
    explicit SettingsController(ConnectionState *connection = nullptr);
    explicit SettingsController(Environment environment);

    QString appVersion() const { return m_appVersion; }
    QString buildNumber() const { return m_buildNumber; }
    bool isCheckingUpdate() const;

    // A check on request: it also says when the running build is the newest and toasts failures.
    Q_INVOKABLE void checkForUpdates() { (void)checkForUpdatesAsync(); }
    QFuture<void> checkForUpdatesAsync();
    Q_INVOKABLE void openWebsite();
    // Keeps the report as a text file and leaves the page; the toast names the file. The log
    // says only that a report was prepared (its type and lengths), never its texts or address.
    Q_INVOKABLE void submitFeedback(const QString &type, const QString &title, const QString &content,
                                    const QString &contact);

signals:
    void isCheckingUpdateChanged();

private:
    void refreshLinkSummary();
    void loadAppInfo();
    QString saveFeedback(const QString &type, const QString &title, const QString &content,
                         const QString &contact) const;

    Environment m_env;
    QPointer<ConnectionState> m_connection;
    QPointer<VersionService> m_versionService;
    QString m_appVersion = QStringLiteral("1.0.0");
    QString m_buildNumber = QStringLiteral("1");
};
