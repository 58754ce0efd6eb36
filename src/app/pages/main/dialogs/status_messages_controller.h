#pragma once

#include "models/status_message.h"

#include <reactive/observable_list_model.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;
class TelemetryService;

// The status-messages dialog: the status texts the vehicle sent, as the record keeps them (the
// last 50), newest first, each with the time it arrived and the icon and colour of its severity;
// and "Clear All", which asks the telemetry service to empty the record's list in place. It keeps
// nothing of its own: rows and count follow the service's record while the dialog is open, a reset
// of the record included.
class StatusMessagesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("services/telemetry/telemetry_service.h")
    Q_PROPERTY(TelemetryService *telemetryService READ telemetryService WRITE setTelemetryService NOTIFY
                   telemetryServiceChanged)
    // The rows, newest first (row 0 is the last text received). Roles: text, severity, timestamp,
    // icon, color and time.
    Q_PROPERTY(QAbstractItemModel *rows READ rows NOTIFY telemetryServiceChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // How a severity is marked: a Material icon name and the colour of the icon and the text.
    struct SeverityStyle {
        QString icon;
        QColor color;
    };

    // Times are shown in the machine's time zone.
    explicit StatusMessagesController(QObject *parent = nullptr);
    // Times are shown in `zone` (tests).
    explicit StatusMessagesController(const QTimeZone &zone, QObject *parent = nullptr);
    ~StatusMessagesController() override;

    // MAVLink severities 0 to 7; anything above 7 or below 0 is marked like debug.
    static SeverityStyle severityStyle(int severity);
    // A time of arrival (ms since the Unix epoch) as hours, minutes and seconds in `zone`,
    // two digits each: "09:05:03". Fractions of a second are cut, not rounded.
    static QString timeText(qint64 epochMs, const QTimeZone &zone);

    TelemetryService *telemetryService() const { return m_telemetry; }
    void setTelemetryService(TelemetryService *telemetry);
    QAbstractItemModel *rows() const;
    int count() const;
    // The row model itself (C++ callers and tests).
    const sv::ObservableListModel<StatusMessage> *rowModel() const { return m_rows; }

    // Empties the record's list in place: every observer sees it empty, so the flight screen's
    // control hides. The record's last text and severity stay.
    Q_INVOKABLE void clearAll();

signals:
    void telemetryServiceChanged();
    void countChanged();

private:
    QTimeZone m_zone;
    QPointer<TelemetryService> m_telemetry;
    QPointer<sv::ObservableListModel<StatusMessage>> m_rows;
};
