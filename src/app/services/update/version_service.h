#pragma once

#include "services/update/version_info.h"
#include "utils/url_opener_util.h"

#include <reactive/observable_property.h>
#include <reactive/scheduler.h>

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppState;
class QNetworkAccessManager;
class QNetworkReply;

// Finds out whether a newer build has been published: one HTTPS GET of the update manifest,
// its build number compared with the running one as integers, and the update dialog when the
// published one is larger. Nothing is downloaded: "update now" opens the built-in download page
// for the interface language in the system browser (the manifest's own address is not used).
//
// A silent check (the flight screen's at start-up) only logs its failures; a check on request
// also reports them with a toast and says when the running build is the newest. The dialogs are
// state here (`updateDialogOpen`, `noUpdateDialogOpen`); the flight screen's dialog host shows it.
class VersionService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the flight screen")
    SV_READONLY_PROPERTY(bool, isChecking, setIsChecking, false)
    SV_READONLY_PROPERTY(bool, updateDialogOpen, setUpdateDialogOpen, false)
    SV_READONLY_PROPERTY(bool, noUpdateDialogOpen, setNoUpdateDialogOpen, false)
    Q_PROPERTY(QString latestBuildNumber READ latestBuildNumber NOTIFY latestVersionChanged)
    Q_PROPERTY(bool forceUpdate READ forceUpdate NOTIFY latestVersionChanged)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY releaseNotesChanged)

public:
    static constexpr int kTimeoutMs = 10'000;
    static const QUrl kManifestUrl;
    static const QUrl kChineseDownloadPage;
    static const QUrl kInternationalDownloadPage;

    struct Environment {
        QUrl manifestUrl = kManifestUrl;
        // The running build number; the package information when not given.
        std::function<QString()> localBuildNumber;
        // Whether the interface is Chinese; AppState's language when not given.
        std::function<bool()> chinese;
        UrlOpenerUtil::Opener opener; // the system's when empty
    };

    VersionService() : VersionService(Environment()) {}
    explicit VersionService(Environment environment);
    ~VersionService() override;

    // One check; the future finishes when it is over and never holds an error.
    QFuture<void> checkForUpdates(bool showNoUpdateDialog = false);
    QFuture<void> manualCheckUpdate() { return checkForUpdates(true); }

    const std::optional<VersionInfo> &latestVersion() const { return m_latest; }
    QString latestBuildNumber() const { return m_latest ? m_latest->buildNumber : QString(); }
    bool forceUpdate() const { return m_latest && m_latest->isForceUpdate; }
    QString releaseNotes() const;

    // "Update now": opens the download page (or reports that it cannot) and closes the dialog.
    Q_INVOKABLE void doUpdate();
    // "Update later".
    Q_INVOKABLE void closeUpdateDialog() { setUpdateDialogOpen(false); }
    // A tap beside the update dialog: closes it unless the update is forced.
    Q_INVOKABLE void dismissUpdateDialog();
    Q_INVOKABLE void closeNoUpdateDialog() { setNoUpdateDialogOpen(false); }

signals:
    void latestVersionChanged();
    void releaseNotesChanged();

private:
    struct Check;
    void finishReply(const std::shared_ptr<Check> &check);
    void finish(const std::shared_ptr<Check> &check, const QString &error);
    bool isChinese() const;

    Environment m_env;
    QNetworkAccessManager *m_network = nullptr;
    std::optional<VersionInfo> m_latest;
};
