#include "settings_fixture.h"

#include "states/app_state.h"
#include "utils/storage_util.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QQmlEngine>

SettingsFixture::SettingsFixture(QObject *parent) : QObject(parent) {}

void SettingsFixture::storeSettings() { AppState::instance().init(); }

SettingsController *SettingsFixture::hub() {
    m_hub = std::make_unique<SettingsController>(&m_link);
    QQmlEngine::setObjectOwnership(m_hub.get(), QQmlEngine::CppOwnership);
    return m_hub.get();
}

MapSettingsController *SettingsFixture::map() {
    m_map = std::make_unique<MapSettingsController>();
    QQmlEngine::setObjectOwnership(m_map.get(), QQmlEngine::CppOwnership);
    return m_map.get();
}

void SettingsFixture::setLink(const QString &kind, const QString &a, const QString &b) {
    if (kind == QLatin1String("off")) {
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
    m_link.setIsConnected(true);
}

QVariant SettingsFixture::reloaded(const QString &property) const {
    auto fresh = AppState::createForTest();
    fresh->init();
    return fresh->property(property.toUtf8().constData());
}

QString SettingsFixture::stored(const QString &key) const { return StorageUtil::getString(key); }

QSize SettingsFixture::harnessSize() {
    const QStringList parts = qEnvironmentVariable("SKYVANE_HARNESS_SIZE").split(QLatin1Char('x'));
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        return {parts[0].toInt(), parts[1].toInt()};
    return {1600, 1000};
}
