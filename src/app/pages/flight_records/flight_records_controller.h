#pragma once

#include "models/flight_record.h"

#include <reactive/observable.h>
#include <reactive/observable_list_model.h>

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

class FlightRecordService;

// The rows of the flight records list: a view of the recorder's summary list (no copy), so every
// change the recorder makes to it (a reload, the next page, a deletion) reaches the page as row
// changes. Roles: the summary's fields (`id`, `startTime`, `duration`, `maxAltitude`, `maxSpeed`,
// `distance`) and `startTimeText`.
using FlightRecordListModel = sv::ObservableListModel<FlightRecordSummary>;

// The flight records page: the recorder's flights, newest first, twenty at a time, with refresh,
// next page, delete and opening a flight in playback. All data comes from the FlightRecordService.
class FlightRecordsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(QObject *records READ recordsModel CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasMoreRecords READ hasMoreRecords NOTIFY hasMoreRecordsChanged)
    // Why nothing is being recorded (read-only location, a newer program's file), in the
    // current language; empty while recording works.
    Q_PROPERTY(QString recordingOffText READ recordingOffText NOTIFY noticesChanged)
    // Where a damaged database was moved at start, in the current language; empty when nothing.
    Q_PROPERTY(QString movedAsideText READ movedAsideText NOTIFY noticesChanged)

public:
    // Opens a route with an argument (the router's toNamed by default).
    using Navigate = std::function<void(const QString &route, const QVariant &argument)>;

    // service: the registered recorder when not given.
    explicit FlightRecordsController(FlightRecordService *service = nullptr, Navigate navigate = {});
    // Loads the first page.
    void onStart();

    FlightRecordListModel *recordsModel() const { return m_model; }
    bool isLoading() const { return m_isLoading; }
    bool hasMoreRecords() const;
    QString recordingOffText() const;
    QString movedAsideText() const;

    // Each gives a future that finishes when the load or deletion has ended (failed or not).
    Q_INVOKABLE void refreshRecords();
    Q_INVOKABLE void loadMoreRecords();
    Q_INVOKABLE void deleteRecord(const QString &id);
    QFuture<void> refresh();
    QFuture<void> loadMore();
    QFuture<void> deleteFlight(const QString &id);
    QFuture<void> loadInitial();
    // Opens the flight in playback.
    Q_INVOKABLE void openRecord(const QString &id);

    // "45s", "2min5s", "1h2min" (seconds are dropped from an hour on), in the current language.
    Q_INVOKABLE static QString formatDuration(int seconds);
    // "999.9m" below 1000 m, "1.00km" from there.
    Q_INVOKABLE static QString formatDistance(double metres);
    Q_INVOKABLE static QString formatStartTime(const QDateTime &time);

signals:
    void isLoadingChanged();
    void hasMoreRecordsChanged();
    void noticesChanged();

private:
    void setIsLoading(bool v);
    // Runs one load with the loading view up; a failure shows an error and is logged.
    QFuture<void> runLoad(QFuture<void> load);

    FlightRecordService *m_service;
    Navigate m_navigate;
    FlightRecordListModel *m_model;
    sv::Observable<bool> m_isLoading{true};
    // Loads in flight; the loading view stays up until the last one ends.
    int m_pendingLoads = 0;
};
