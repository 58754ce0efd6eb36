#include "flight_record_service.h"

#include "models/telemetry_data.h"
#include "services/database/database_service.h"
#include "states/connection_state.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/map_util.h"

#include <reactive/scheduler.h>

#include <QPromise>
#include <QSet>
#include <QUuid>

#include <cmath>
#include <memory>

SV_OBSERVABLE_SETTER(FlightRecordService, setIsRecording, m_isRecording, bool, isRecordingChanged)
SV_OBSERVABLE_SETTER(FlightRecordService, setHasMore, m_hasMore, bool, hasMoreChanged)

namespace {

qint64 nowMs() { return sv::Scheduler::current().nowMs(); }

QFuture<void> finishedVoid() {
    Completer<void> c;
    c.complete();
    return c.future();
}

} // namespace

FlightRecordService::FlightRecordService(ConnectionState &connectionState, TelemetryData &telemetry,
                                         DatabaseService &database)
    : m_connectionState(connectionState), m_telemetry(telemetry), m_database(database), m_cleanup(finishedVoid()) {}

FlightRecordService::~FlightRecordService() = default;

void FlightRecordService::onStart() {
    connect(&m_connectionState, &ConnectionState::isConnectedChanged, this, [this] {
        if (m_connectionState.isConnected())
            startRecording();
        else
            stopRecording();
    });
    connect(&m_telemetry, &TelemetryData::positionChanged, this, &FlightRecordService::onPositionChanged);
    m_cleanup = deleteZeroDurationRecords();
}

void FlightRecordService::onClose() {
    disconnect(&m_connectionState, nullptr, this, nullptr);
    disconnect(&m_telemetry, nullptr, this, nullptr);
    // The flight row's last update is queued before the database closes.
    stopRecording();
}

bool FlightRecordService::isAcceptable(const QGeoCoordinate &position, int satelliteCount) {
    const double lat = position.latitude();
    const double lon = position.longitude();
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return false;
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180)
        return false;
    if (lat == 0 && lon == 0)
        return false;
    return satelliteCount > 3;
}

// ---- recording ----

QFuture<void> FlightRecordService::startRecording() {
    // Recording, or the row of this connection's flight is still being created.
    if (m_isRecording || m_activeFlight)
        return finishedVoid();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs());
    ActiveFlightMeta meta;
    meta.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    meta.startTime = now;
    meta.lastSampleTime = now;
    m_activeFlight = meta;
    m_stopWhenStarted = false;
    emit activeFlightChanged();

    Completer<void> settle;
    const QString id = meta.id;
    whenFinished(m_database.createFlightRecord(id, now, now), this, [this, id, settle](const QFuture<void> &f) mutable {
        if (!m_activeFlight || m_activeFlight->id != id) {
            settle.complete();
            return;
        }
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            LogUtil::d(QStringLiteral("创建飞行记录失败: ") + error);
            m_activeFlight.reset();
            m_stopWhenStarted = false;
            emit activeFlightChanged();
            settle.complete();
            return;
        }
        setIsRecording(true);
        // The link went down while the row was created: the flight ends here, not with the
        // next connection's samples in it.
        if (m_stopWhenStarted) {
            m_stopWhenStarted = false;
            stopRecording();
        }
        settle.complete();
    });
    return settle.future();
}

QFuture<void> FlightRecordService::stopRecording() {
    if (!m_activeFlight)
        return finishedVoid();
    if (!m_isRecording) {
        m_stopWhenStarted = true;
        return finishedVoid();
    }
    // The final row update is queued now; the flags clear at once, so a link that comes up again
    // before the write ends starts a flight of its own.
    const ActiveFlightMeta meta = *m_activeFlight;
    const QFuture<void> write = m_database.updateFlightMetadata(meta.id, meta.lastSampleTime, meta.duration,
                                                                meta.maxAltitude, meta.maxSpeed, meta.distance);
    setIsRecording(false);
    m_activeFlight.reset();
    emit activeFlightChanged();

    const FlightRecordSummary summary{meta.id, meta.startTime, meta.duration, meta.maxAltitude, meta.maxSpeed,
                                      meta.distance};
    Completer<void> settle;
    whenFinished(write, this, [this, summary, settle](const QFuture<void> &f) mutable {
        const QString error = futureErrorText(f);
        if (!error.isEmpty())
            LogUtil::d(QStringLiteral("停止录制时更新记录失败: ") + error);
        putSummary(summary);
        settle.complete();
    });
    return settle.future();
}

void FlightRecordService::putSummary(const FlightRecordSummary &summary) {
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).id == summary.id) {
            m_records.replaceAt(i, summary);
            return;
        }
    }
    m_records.insert(0, summary);
}

FlightDataPoint FlightRecordService::sampleNow(qint64 now) const {
    const TelemetryData &t = m_telemetry;
    FlightDataPoint p;
    p.timestampMs = now;
    p.position = t.position();
    p.altitude = t.absoluteAltitude();
    p.relativeAltitude = t.relativeAltitude();
    p.groundSpeed = t.groundSpeed();
    p.airSpeed = t.airSpeed();
    p.heading = t.heading();
    p.pitch = t.pitch();
    p.roll = t.roll();
    p.yaw = t.yaw();
    p.batteryVoltage = t.batteryVoltage();
    p.batteryCurrent = t.current();
    p.batteryRemaining = t.batteryLevel();
    p.flightMode = t.flightMode();
    p.armed = t.armed();
    p.satelliteCount = t.satelliteCount();
    p.rssi = t.rssi();
    p.linkQuality = t.linkQuality();
    p.verticalSpeed = t.verticalSpeed();
    p.distanceFromHome = t.distance();
    return p;
}

void FlightRecordService::onPositionChanged() {
    if (!m_isRecording || !m_activeFlight)
        return;
    const qint64 now = nowMs();
    if (!isAcceptable(m_telemetry.position(), m_telemetry.satelliteCount()))
        return;
    const FlightDataPoint point = sampleNow(now);
    updateStatistics(point);
    saveDataPoint(point);
}

void FlightRecordService::updateStatistics(const FlightDataPoint &point) {
    ActiveFlightMeta &m = *m_activeFlight;
    if (point.groundSpeed > m.maxSpeed)
        m.maxSpeed = point.groundSpeed;
    // Height above home: the airfield's own elevation says nothing about the flight.
    if (point.relativeAltitude > m.maxAltitude)
        m.maxAltitude = point.relativeAltitude;
    // Each leg is added unrounded; only the display rounds, once, the whole distance.
    if (m.lastPoint) {
        const QGeoCoordinate &a = m.lastPoint->position;
        const QGeoCoordinate &b = point.position;
        m.distance += MapUtil::distanceMetres(LatLng{a.latitude(), a.longitude()}, LatLng{b.latitude(), b.longitude()});
    }
    m.lastSampleTime = point.timestamp();
    const qint64 elapsedMs = point.timestampMs - m.startTime.toMSecsSinceEpoch();
    m.duration = elapsedMs > 0 ? static_cast<int>(elapsedMs / 1000) : 0;
    m.lastPoint = point;
    emit activeFlightChanged();
    updateFlightMetadata(m);
}

void FlightRecordService::updateFlightMetadata(const ActiveFlightMeta &meta) {
    whenFinished(m_database.updateFlightMetadata(meta.id, meta.lastSampleTime, meta.duration, meta.maxAltitude,
                                                 meta.maxSpeed, meta.distance),
                 this, [](const QFuture<void> &f) {
                     const QString error = futureErrorText(f);
                     if (!error.isEmpty())
                         LogUtil::d(QStringLiteral("更新飞行记录元数据失败: ") + error);
                 });
}

void FlightRecordService::saveDataPoint(const FlightDataPoint &point) {
    if (!m_activeFlight) {
        LogUtil::d(QStringLiteral("保存数据点失败: no active flight"));
        return;
    }
    whenFinished(m_database.saveFlightDataPoint(m_activeFlight->id, point), this, [](const QFuture<void> &f) {
        const QString error = futureErrorText(f);
        if (!error.isEmpty())
            LogUtil::d(QStringLiteral("保存数据点失败: ") + error);
    });
}

// ---- the records list ----

QFuture<void> FlightRecordService::loadFlightRecordsPage(int page) {
    if (page < 0)
        page = 0;
    if (page == 0) {
        m_currentPage = 0;
        if (!m_records.isEmpty())
            m_records.clear();
    }
    Completer<void> settle;
    whenFinished(m_database.getFlightRecordSummaries(page * kPageSize, kPageSize), this,
                 [this, page, settle](const QFuture<FlightRecordPage> &f) mutable {
                     if (auto error = futureException(f)) {
                         settle.fail(error);
                         return;
                     }
                     const FlightRecordPage result = f.result();
                     const int first = page * kPageSize;
                     if (first < result.totalCount) {
                         if (page == 0) {
                             m_records.assign(std::vector<FlightRecordSummary>(result.summaries.begin(),
                                                                               result.summaries.end()));
                         } else {
                             // A flight that ended since the last page moved the rest down by
                             // one: its neighbour is already listed.
                             QSet<QString> listed;
                             for (const FlightRecordSummary &s : m_records)
                                 listed.insert(s.id);
                             for (const FlightRecordSummary &s : result.summaries)
                                 if (!listed.contains(s.id))
                                     m_records.append(s);
                         }
                         m_currentPage = page;
                         setHasMore(first + kPageSize < result.totalCount);
                     } else {
                         setHasMore(false);
                     }
                     settle.complete();
                 });
    return settle.future();
}

QFuture<void> FlightRecordService::loadNextPage() {
    if (!m_hasMore)
        return finishedVoid();
    return loadFlightRecordsPage(m_currentPage + 1);
}

QFuture<std::optional<FlightRecord>> FlightRecordService::loadFullRecord(const QString &id) {
    Completer<std::optional<FlightRecord>> settle;
    whenFinished(m_database.getFlightRecord(id), this,
                 [settle](const QFuture<std::optional<FlightRecord>> &f) mutable {
                     const QString error = futureErrorText(f);
                     if (!error.isEmpty()) {
                         LogUtil::d(QStringLiteral("加载飞行记录失败: ") + error);
                         settle.complete(std::optional<FlightRecord>());
                         return;
                     }
                     settle.complete(f.result());
                 });
    return settle.future();
}

QFuture<void> FlightRecordService::deleteFlightRecord(const QString &id) {
    Completer<void> settle;
    whenFinished(m_database.deleteFlightRecord(id), this, [this, id, settle](const QFuture<void> &f) mutable {
        if (auto error = futureException(f)) {
            settle.fail(error);
            return;
        }
        for (int i = m_records.size() - 1; i >= 0; --i)
            if (m_records.at(i).id == id)
                m_records.removeAt(i);
        settle.complete();
    });
    return settle.future();
}

// ---- start-up clean-up ----

QFuture<void> FlightRecordService::deleteZeroDurationRecords() {
    Completer<void> settle;
    // Summaries only: the points of every flight are not needed to find the empty ones.
    whenFinished(m_database.getFlightRecordSummaries(0, -1), this,
                 [this, settle](const QFuture<FlightRecordPage> &f) mutable {
                     const QString error = futureErrorText(f);
                     if (!error.isEmpty()) {
                         LogUtil::d(QStringLiteral("删除0秒记录失败: ") + error);
                         settle.complete();
                         return;
                     }
                     // The database runs the deletions in order, so the last one finishing
                     // means all have run; an error is logged and the list is left unread.
                     QList<QFuture<void>> deletions;
                     for (const FlightRecordSummary &s : f.result().summaries) {
                         if (s.duration == 0 && !(m_activeFlight && m_activeFlight->id == s.id))
                             deletions.append(m_database.deleteFlightRecord(s.id));
                     }
                     const QFuture<void> last = deletions.isEmpty() ? finishedVoid() : deletions.last();
                     whenFinished(last, this, [this, deletions, settle](const QFuture<void> &) mutable {
                         for (const QFuture<void> &d : deletions) {
                             const QString error = futureErrorText(d);
                             if (!error.isEmpty()) {
                                 LogUtil::d(QStringLiteral("删除0秒记录失败: ") + error);
                                 settle.complete();
                                 return;
                             }
                         }
                         whenFinished(reloadRecords(), this, [settle](const QFuture<void> &r) mutable {
                             const QString error = futureErrorText(r);
                             if (!error.isEmpty())
                                 LogUtil::d(QStringLiteral("删除0秒记录失败: ") + error);
                             settle.complete();
                         });
                     });
                 });
    return settle.future();
}
