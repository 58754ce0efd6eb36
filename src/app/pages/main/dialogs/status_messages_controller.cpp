/*
 * Adapts a telemetry service's list of status messages to a reversed list model for the view,
 * adding icon, color and time roles computed from each message. Setting the service builds the
 * model; later changes in the list reach the view through it, and its count signal is passed on.
 */
#include "status_messages_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "theme/app_theme.h"

#include <QDateTime>

StatusMessagesController::StatusMessagesController(QObject *parent)
    : StatusMessagesController(QTimeZone::systemTimeZone(), parent) {}

StatusMessagesController::StatusMessagesController(const QTimeZone &zone, QObject *parent)
    : QObject(parent), m_zone(zone) {}

StatusMessagesController::~StatusMessagesController() = default;

// Severities 2 and 3 share one style, as do 4 and 5. Colours come from the light theme whichever
// theme is in use.
StatusMessagesController::SeverityStyle StatusMessagesController::severityStyle(int severity) {
    const AppTheme &theme = AppTheme::lightTheme();
    switch (severity) {
        case 0: // emergency
            return {QStringLiteral("emergency"), theme.red};
        case 1: // alert
            return {QStringLiteral("warning_amber"), theme.red};
        case 2: // critical
        case 3: // error
            return {QStringLiteral("error"), theme.warning};
        case 4: // warning
        case 5: // notice
            return {QStringLiteral("info"), theme.yellow};
        case 6: // info
            return {QStringLiteral("check_circle"), theme.success};
        default: // debug, and values no firmware should send
            return {QStringLiteral("bug_report"), theme.primary};
    }
}

// In UTC, 32703999 ms gives "09:05:03": the last 999 ms are dropped. The date is dropped too, so
// messages from different days can read alike.
QString StatusMessagesController::timeText(qint64 epochMs, const QTimeZone &zone) {
    return QDateTime::fromMSecsSinceEpoch(epochMs, zone).time().toString(QStringLiteral("HH:mm:ss"));
}

void StatusMessagesController::setTelemetryService(TelemetryService *telemetry) {
    // Setting the same service again does nothing while its model lives. m_rows is a QPointer, so
    // a model destroyed elsewhere reads as null and is rebuilt.
    if (telemetry == m_telemetry && (m_rows || !telemetry))
        return;
    if (m_rows)
        m_rows->deleteLater(); // a view may still hold it until it rebinds
    m_rows = nullptr;
    m_telemetry = telemetry;
    if (telemetry) {
        // A copy for the lambda below, so the time role doesn't reach back into this object.
        const QTimeZone zone = m_zone;
        m_rows = new sv::ObservableListModel<StatusMessage>(
            telemetry->telemetryData().statusMessages(), this,
            {{"icon", [](const StatusMessage &m) { return QVariant(severityStyle(m.severity).icon); }},
             {"color", [](const StatusMessage &m) { return QVariant(severityStyle(m.severity).color); }},
             {"time", [zone](const StatusMessage &m) { return QVariant(timeText(m.timestamp, zone)); }}},
            sv::ListOrder::Reversed);
        connect(m_rows, &sv::ObservableListModelBase::countChanged, this, &StatusMessagesController::countChanged);
    }
    emit telemetryServiceChanged();
    // The model's own signal reports only later changes, so the switch to another list, or to
    // none, has to be announced here.
    emit countChanged();
}

QAbstractItemModel *StatusMessagesController::rows() const { return m_rows; }

int StatusMessagesController::count() const { return m_rows ? m_rows->count() : 0; }

void StatusMessagesController::clearAll() {
    // The rows aren't touched here; they empty when the service's list does.
    if (m_telemetry)
        m_telemetry->clearStatusMessages();
}
