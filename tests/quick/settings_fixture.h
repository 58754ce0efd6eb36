#pragma once

#include "pages/settings/map_settings_controller.h"
#include "pages/settings/settings_controller.h"
#include "states/connection_state.h"

#include "support/update_server.h"

#include <QObject>
#include <QTemporaryDir>
#include <QSize>
#include <QVariant>

#include <memory>

// The settings pages' surroundings for Qt Quick tests and the look-by-eye harness: a link state
// of its own that the tests set, fresh hub and map controllers, and the settings store the pages
// write through the process-wide AppState.
// QML: `import Skyvane.Test` and the singleton SettingsFixture.
class SettingsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSize harnessSize READ harnessSize CONSTANT)

public:
    explicit SettingsFixture(QObject *parent = nullptr);

    // Loads the (test) store into the process-wide AppState and from then on stores every change,
    // as the application does at start. Runs once.
    Q_INVOKABLE void storeSettings();
    // A new hub controller on the fixture's link state; the previous one is dropped.
    Q_INVOKABLE SettingsController *hub();
    Q_INVOKABLE MapSettingsController *map();
    // A new update service asking the loopback manifest server, which serves `body` (as text
    // without a character set) or, when `silent`, never answers; later hubs use it.
    Q_INVOKABLE VersionService *updates(const QString &body, bool silent = false);
    // Feedback reports kept by the hubs' controllers, and how often they left the page.
    Q_INVOKABLE int feedbackFileCount() const;
    Q_INVOKABLE int backCount() const { return m_backs; }
    // The settings store at a place that cannot be written (its folder is a file), or back at
    // the test's own store.
    Q_INVOKABLE void unwritableStore(bool on);
    // The link: kind "serial", "tcp", "udp", "bluetooth" or "none" with its peer (host and port,
    // port and baud, or the device name); "off" disconnects.
    Q_INVOKABLE void setLink(const QString &kind, const QString &a = {}, const QString &b = {});
    // What a fresh AppState reads from the store for a property (a restart).
    Q_INVOKABLE QVariant reloaded(const QString &property) const;
    Q_INVOKABLE QString stored(const QString &key) const;

    // The harness window's size: SKYVANE_HARNESS_SIZE ("1024x700"), 1600x1000 without it.
    static QSize harnessSize();

private:
    ConnectionState m_link;
    std::unique_ptr<testsupport::UpdateServer> m_server;
    std::unique_ptr<VersionService> m_updates;
    QTemporaryDir m_feedback;
    int m_backs = 0;
    std::unique_ptr<SettingsController> m_hub;
    std::unique_ptr<MapSettingsController> m_map;
};
