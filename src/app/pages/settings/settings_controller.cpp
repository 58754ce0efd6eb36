#include "settings_controller.h"

#include "states/connection_state.h"
#include "translations/app_translations.h"

#include <reactive/service_registry.h>

SettingsController::SettingsController(ConnectionState *connection)
    : m_connection(connection ? connection : sv::ServiceRegistry::instance().find<ConnectionState>()) {
    if (m_connection) {
        for (auto signal :
             {&ConnectionState::isConnectedChanged, &ConnectionState::connectionTypeChanged,
              &ConnectionState::connectedDeviceChanged, &ConnectionState::tcpHostChanged,
              &ConnectionState::tcpPortChanged, &ConnectionState::udpHostChanged, &ConnectionState::udpPortChanged,
              &ConnectionState::serialPortChanged, &ConnectionState::serialBaudRateChanged})
            connect(m_connection, signal, this, &SettingsController::refreshLinkSummary);
    }
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this,
            &SettingsController::refreshLinkSummary);
    refreshLinkSummary();
}

void SettingsController::refreshLinkSummary() {
    const ConnectionState *s = m_connection;
    if (!s || !s->isConnected()) {
        setLinkConnected(false);
        setLinkBadge(QString());
        setLinkDetail(QString());
        return;
    }
    QString badge;
    QString detail;
    switch (s->connectionType()) {
        case ConnectionType::bluetooth:
            badge = AppTranslations::tr(QStringLiteral("settings.connection.bluetooth_connected"));
            if (s->connectedDevice())
                detail = s->connectedDevice()->name();
            break;
        case ConnectionType::tcp:
            badge = AppTranslations::tr(QStringLiteral("settings.connection.tcp_connected"));
            detail = s->tcpHost() + QLatin1Char(':') + s->tcpPort();
            break;
        case ConnectionType::udp:
            badge = AppTranslations::tr(QStringLiteral("settings.connection.udp_connected"));
            detail = s->udpHost() + QLatin1Char(':') + s->udpPort();
            break;
        case ConnectionType::serial:
            badge = AppTranslations::tr(QStringLiteral("connection.serial.serial_connected"));
            detail = s->serialPort() + QStringLiteral(" (") + QString::number(s->serialBaudRate()) + QLatin1Char(')');
            break;
        case ConnectionType::none:
            badge = AppTranslations::tr(QStringLiteral("settings.connection.not_connected"));
            break;
    }
    setLinkConnected(true);
    setLinkBadge(badge);
    setLinkDetail(detail);
}
