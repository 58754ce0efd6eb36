/*
 * Gives the settings pages real controllers in surroundings the test governs: a link state, a
 * local update server, a temporary feedback folder and openers that open nothing. hub() and
 * updates() each replace their previous object, and a hub takes the update service that exists at
 * that moment, so updates() comes first when a page needs one. Settings go through AppState and
 * StorageUtil, whose file unwritableStore() can move to a place that fails.
 */
#include "settings_fixture.h"

#include "states/app_state.h"
#include "utils/storage_util.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QDir>
#include <QFile>
#include <QQmlEngine>

SettingsFixture::SettingsFixture(QObject *parent) : QObject(parent) {}

void SettingsFixture::storeSettings() { AppState::instance().init(); }

SettingsController *SettingsFixture::hub() {
    SettingsController::Environment env;
    env.connection = &m_link;
    // Null until updates() has run, so a hub made before that has no update service.
    env.versionService = m_updates.get();
    env.opener = [](const QUrl &) { return true; };
    env.feedbackFolder = m_feedback.path();
    env.navigateBack = [this] { ++m_backs; };
    m_hub = std::make_unique<SettingsController>(env);
    // The QML engine may otherwise claim a parentless object returned from an invokable and delete
    // what the unique_ptr owns.
    QQmlEngine::setObjectOwnership(m_hub.get(), QQmlEngine::CppOwnership);
    return m_hub.get();
}

MapSettingsController *SettingsFixture::map() {
    m_map = std::make_unique<MapSettingsController>();
    QQmlEngine::setObjectOwnership(m_map.get(), QQmlEngine::CppOwnership);
    return m_map.get();
}

VersionService *SettingsFixture::updates(const QString &body, bool silent) {
    // The server is created once and reused; later calls only change what it serves and whether it
    // answers.
    if (!m_server) {
        testsupport::UpdateServer::trustTestCertificate();
        m_server = std::make_unique<testsupport::UpdateServer>();
    }
    m_server->serve(body.toUtf8(), "text/plain");
    m_server->setSilent(silent);
    VersionService::Environment env;
    env.manifestUrl = m_server->url();
    // Pins the installed build number, so the outcome does not depend on the build under test.
    env.localBuildNumber = [] { return QStringLiteral("104"); };
    env.opener = [](const QUrl &) { return true; };
    m_updates = std::make_unique<VersionService>(env);
    QQmlEngine::setObjectOwnership(m_updates.get(), QQmlEngine::CppOwnership);
    return m_updates.get();
}

void SettingsFixture::unwritableStore(bool on) {
    StorageUtil::close();
    if (!on) {
        StorageUtil::setFilePathOverride(QString());
        return;
    }
    // An ordinary file stands where the store's folder would be, so settings.ini cannot be created
    // below it. Its name does not begin with "feedback-", which keeps it out of
    // feedbackFileCount().
    QFile blocker(m_feedback.filePath(QStringLiteral("not-a-folder")));
    if (blocker.open(QIODevice::WriteOnly))
        blocker.close();
    StorageUtil::setFilePathOverride(blocker.fileName() + QStringLiteral("/settings.ini"));
}

int SettingsFixture::feedbackFileCount() const {
    return QDir(m_feedback.path()).entryList({QStringLiteral("feedback-*")}, QDir::Files).size();
}

void SettingsFixture::setLink(const QString &kind, const QString &a, const QString &b) {
    if (kind == QLatin1String("off")) {
        // Only the connected flag drops; the type and peer of the last link stay set.
        m_link.setIsConnected(false);
        return;
    }
    if (kind == QLatin1String("serial")) {
        m_link.setSerialPort(a);
        m_link.setSerialBaudRate(b.toInt());
        m_link.setConnectionType(ConnectionType::serial);
    } else if (kind == QLatin1String("tcp")) {
        m_link.setTcpHost(a);
        m_link.setTcpPort(b);
        m_link.setConnectionType(ConnectionType::tcp);
    } else if (kind == QLatin1String("udp")) {
        m_link.setUdpHost(a);
        m_link.setUdpPort(b);
        m_link.setConnectionType(ConnectionType::udp);
    } else if (kind == QLatin1String("bluetooth")) {
        m_link.setConnectedDevice(QBluetoothDeviceInfo(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")), a, 0));
        m_link.setConnectionType(ConnectionType::bluetooth);
    } else {
        m_link.setConnectionType(ConnectionType::none);
    }
    // Set last, so whoever reacts to the connection finds type and peer in place. Kind "none",
    // like an unlisted kind, also ends up connected, with the type none.
    m_link.setIsConnected(true);
}

QVariant SettingsFixture::reloaded(const QString &property) const {
    auto fresh = AppState::createForTest();
    fresh->init();
    return fresh->property(property.toUtf8().constData());
}

QString SettingsFixture::stored(const QString &key) const { return StorageUtil::getString(key); }

QSize SettingsFixture::harnessSize() {
    // "1024x700" splits into 1024 and 700. Text such as "1024", "0x700" or "axb" falls back to the
    // default, because toInt() gives 0 for what is not a number.
    const QStringList parts = qEnvironmentVariable("SKYVANE_HARNESS_SIZE").split(QLatin1Char('x'));
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        return {parts[0].toInt(), parts[1].toInt()};
    return {1600, 1000};
}
