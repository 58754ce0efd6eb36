#pragma once

#include "models/telemetry_data.h"
#include "models/telemetry_field.h"
#include "pages/main/more_data/flight_totals.h"

#include <reactive/scheduler.h>

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>
#include <vector>

// One card of the more-data dialog: a title, an icon and its rows. A row is a label over a
// value, with the value's colour level; a coordinate row also carries the text to copy. The
// rows change in place: only a row whose text or level changed is reported.
class MoreDataSection : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(QString sectionId READ sectionId CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The sensor card shows its rows as health chips.
    Q_PROPERTY(bool sensors READ sensors CONSTANT)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, IconRole, LevelRole, CopyValueRole };

    struct Row {
        QString label;
        QString value;
        QString icon;
        int level = 0;
        // Empty: the row has no copy button.
        QString copyValue;
        bool operator==(const Row &) const = default;
    };

    MoreDataSection(QString id, QString icon, bool sensors, QObject *parent = nullptr);

    QString sectionId() const { return m_id; }
    QString icon() const { return m_icon; }
    QString title() const { return m_title; }
    bool sensors() const { return m_sensors; }
    const std::vector<Row> &rows() const { return m_rows; }

    void setTitle(const QString &title);
    void setRows(std::vector<Row> rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void titleChanged();

private:
    QString m_id;
    QString m_icon;
    QString m_title;
    bool m_sensors;
    std::vector<Row> m_rows;
};

// The more-data dialog: the live record in eight cards (position, GPS, flight state, battery,
// system, sensors, flight totals, environment). Each card follows the record fields it shows
// and is rebuilt when one of them changes; the texts follow the language. Values past their
// limits carry a colour level. A coordinate's copy button puts the full-precision number on the
// clipboard and shows a notice for a second. The dialog owns this controller; it keeps nothing
// of its own beyond the open dialog.
class MoreDataController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TelemetryData *telemetry READ telemetry WRITE setTelemetry NOTIFY telemetryChanged)
    Q_PROPERTY(FlightTotals *totals READ totals WRITE setTotals NOTIFY totalsChanged)
    Q_PROPERTY(QList<QObject *> sections READ sectionObjects CONSTANT)
    Q_PROPERTY(bool copyNoticeVisible READ copyNoticeVisible NOTIFY copyNoticeVisibleChanged)

public:
    // The colour of a value: none (normal text), good, take care, bad.
    enum Level { Plain, Good, Caution, Bad };
    Q_ENUM(Level)
    enum SectionIndex { Position, Gps, Flight, Battery, System, Sensors, Performance, Environment, SectionCount };
    Q_ENUM(SectionIndex)

    static constexpr int kCopyNoticeMs = 1000;

    explicit MoreDataController(QObject *parent = nullptr);
    ~MoreDataController() override;

    TelemetryData *telemetry() const { return m_telemetry; }
    void setTelemetry(TelemetryData *telemetry);
    FlightTotals *totals() const { return m_totals; }
    void setTotals(FlightTotals *totals);

    MoreDataSection *section(int index) const { return m_sections.at(static_cast<size_t>(index)); }
    QList<QObject *> sectionObjects() const;
    bool copyNoticeVisible() const { return m_copyNoticeVisible; }

    // The dialog's width for a window: 500 from 600 px up, else 90 % of the window.
    Q_INVOKABLE static double dialogWidth(double windowWidth) { return windowWidth >= 600 ? 500 : 0.9 * windowWidth; }
    // Puts the text on the clipboard as plain text and shows the copy notice for a second.
    Q_INVOKABLE void copy(const QString &text);

    // The colour rules.
    static Level batteryLevel(int percent);
    static Level remainingTimeLevel(int seconds);
    static Level cpuLoadLevel(int percent);
    static Level boardTemperatureLevel(double celsius);
    static Level signalLevel(int percent);
    static Level vibrationLevel(double metresPerSecond2);

    // A coordinate as shown (6 decimals and the degree sign) and as copied (the shortest
    // decimal text that reads back to the same double).
    static QString coordinateText(double degrees);
    static QString coordinateCopyText(double degrees);

signals:
    void telemetryChanged();
    void totalsChanged();
    void copyNoticeVisibleChanged();

private:
    void watchTelemetry();
    void watchTotals();
    void refresh(int section);
    void refreshAll();
    std::vector<MoreDataSection::Row> buildRows(int section) const;
    MoreDataSection::Row buildRow(const TelemetryField &field, int decimals, const TelemetryData &t) const;
    void setCopyNoticeVisible(bool visible);

    QPointer<TelemetryData> m_telemetry;
    QPointer<FlightTotals> m_totals;
    // Shown while no record is set: the start values.
    std::unique_ptr<TelemetryData> m_blank;
    // Children of this controller.
    std::array<MoreDataSection *, SectionCount> m_sections{};
    QList<QMetaObject::Connection> m_telemetryWatches;
    QList<QMetaObject::Connection> m_totalsWatches;
    sv::TimerHandle m_copyNoticeTimer;
    bool m_copyNoticeVisible = false;
};
