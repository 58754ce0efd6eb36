/*
 * Turns each connection into a flight record: a row is created when the link comes up, accepted
 * position changes add points and refresh the row's totals, and the row gets its last values when
 * the link goes down. An active flight that is not yet recording is one whose row is still being
 * created. Once a write fails, rows and points are held in memory, and new ones join them until a
 * retry has written everything in order: rows, their values, then points. Database calls answer
 * through futures, so callbacks must expect the state to have moved on. The same code pages
 * through the list of finished flights and removes empty ones at start-up.
 */
#include "flight_record_service.h"

#include "models/telemetry_data.h"
#include "services/database/database_service.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/map_util.h"
#include "utils/ui_util.h"

#include <QPromise>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

SV_OBSERVABLE_SETTER(FlightRecordService, setIsRecording, m_isRecording, bool, isRecordingChanged)
SV_OBSERVABLE_SETTER(FlightRecordService, setHasMore, m_hasMore, bool, hasMoreChanged)

namespace {

// Taken from the scheduler that also runs the retry timer, so flight times and retries follow one
// clock.
qint64 nowMs() { return sv::Scheduler::current().nowMs(); }

// A future that is already complete, for calls with nothing to wait for. It also serves as a
// neutral start value where a later write may take its place.
QFuture<void> finishedVoid() {
    Completer<void> c;
    c.complete();
    return c.future();
}

} // namespace

// The clean-up future starts out finished, so waiting for it before onStart has run does not
// block.
FlightRecordService::FlightRecordService(ConnectionState &connectionState, TelemetryData &telemetry,
                                         DatabaseService &database)
    : m_connectionState(connectionState), m_telemetry(telemetry), m_database(database), m_cleanup(finishedVoid()) {}

FlightRecordService::~FlightRecordService() { m_retryTimer.cancel(); }

// The position handler stays connected between flights; onPositionChanged itself drops what
// arrives while nothing is recorded.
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
    // Disconnected first, so that no signal can start a flight or add a sample while the last one
    // is being ended.
    disconnect(&m_connectionState, nullptr, this, nullptr);
    disconnect(&m_telemetry, nullptr, this, nullptr);
    // The flight row's last update is queued before the database closes, and one last try
    // is made for whatever writing failed on.
    stopRecording();
    m_retryTimer.cancel();
    // This has to follow stopRecording: while writing fails, the final row update is merely held
    // there, and this call sends it along with the rest.
    if (m_writeFailing)
        retryWrites();
}

bool FlightRecordService::isAcceptable(const QGeoCoordinate &position, int satelliteCount) {
    const double lat = position.latitude();
    const double lon = position.longitude();
    // Tested before the ranges, because each comparison with a NaN is false and a NaN would pass
    // the range check below. A QGeoCoordinate without a position has NaN for both values.
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return false;
    // The limits themselves are accepted: latitude 90 and longitude -180 pass.
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180)
        return false;
    // Exactly zero in both is refused as a position; zero in one of them is fine, as on the
    // equator.
    if (lat == 0 && lon == 0)
        return false;
    // At least four satellites: 3 is refused, 4 is accepted.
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
    // Set before the row exists. From here on a second start is turned away, while samples still
    // wait for m_isRecording.
    m_activeFlight = meta;
    m_stopWhenStarted = false;
    emit activeFlightChanged();

    const QString id = meta.id;
    if (m_writeFailing) {
        // Writing is failing: the flight starts in memory, its row comes with the next try.
        m_pendingRows[id].createAt = now;
        setIsRecording(true);
        return finishedVoid();
    }
    Completer<void> settle;
    // The row starts with its end equal to its start and a duration of 0; later updates move both
    // on.
    whenFinished(m_database.createFlightRecord(id, now, now), this,
                 [this, id, now, settle](const QFuture<void> &f) mutable {
                     // The answer belongs to the flight it was asked for. If another flight or
                     // none is active by now, its state is left alone.
                     if (!m_activeFlight || m_activeFlight->id != id) {
                         settle.complete();
                         return;
                     }
                     const QString error = futureErrorText(f);
                     if (!error.isEmpty()) {
                         LogUtil::d(QStringLiteral("创建飞行记录失败: ") + error);
                         // Two kinds of failure part here: a text means that recording is off
                         // altogether and the flight is given up, while an empty one means that
                         // the write may work later, so the flight goes on in memory.
                         const QString off = m_database.recordingOffText();
                         if (!off.isEmpty()) {
                             // The database cannot record at all: this connection is not recorded, and the
                             // user hears why instead of finding no flight afterwards.
                             UiUtil::showWarningSnackBar(off);
                             m_activeFlight.reset();
                             m_stopWhenStarted = false;
                             emit activeFlightChanged();
                             settle.complete();
                             return;
                         }
                         // Only the row is missing; recording starts below as usual, and points
                         // and updates are held until the retry.
                         m_pendingRows[id].createAt = now;
                         writeFailed(error);
                     }
                     // Must come before the stop below: without it stopRecording would see a
                     // flight that is not recording yet and just set the flag again.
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
        // The row is still being created, so there is nothing to finish yet. The callback in
        // startRecording sees the flag and ends the flight then.
        m_stopWhenStarted = true;
        return finishedVoid();
    }
    // The final row update is queued now; the flags clear at once, so a link that comes up again
    // before the write ends starts a flight of its own.
    const ActiveFlightMeta meta = *m_activeFlight;
    const QFuture<void> write = writeRowUpdate(meta.id, rowUpdateOf(meta));
    setIsRecording(false);
    m_activeFlight.reset();
    emit activeFlightChanged();

    const FlightRecordSummary summary{meta.id,          meta.startTime, meta.duration,
                                      meta.maxAltitude, meta.maxSpeed,  meta.distance};
    Completer<void> settle;
    // The summary comes from memory and is listed even when the write failed, as the values are
    // then held for a retry. The returned future completes in both cases; the failure shows up in
    // the log.
    whenFinished(write, this, [this, summary, settle](const QFuture<void> &f) mutable {
        const QString error = futureErrorText(f);
        if (!error.isEmpty())
            LogUtil::d(QStringLiteral("停止录制时更新记录失败: ") + error);
        putSummary(summary);
        settle.complete();
    });
    return settle.future();
}

// Replaces the entry if the flight is already listed, which happens when a page was loaded after
// its row was created. Otherwise it goes to the top, as the list runs from newest to oldest.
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
    // The time is passed in, so the caller's one reading of the clock stamps the whole sample.
    p.timestampMs = now;
    p.position = t.position();
    // Two heights are kept: this one is absolute, the next is relative to home. The flight's
    // maximum is taken from the relative one.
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
    // Both are needed: between the start and the creation of the row there is an active flight but
    // no recording, and samples in that gap are not taken.
    if (!m_isRecording || !m_activeFlight)
        return;
    const qint64 now = nowMs();
    if (!isAcceptable(m_telemetry.position(), m_telemetry.satelliteCount()))
        return;
    const FlightDataPoint point = sampleNow(now);
    // Statistics first: this asks for the row update before the point is written, and the point
    // becomes the start of the next leg.
    updateStatistics(point);
    saveDataPoint(point);
}

void FlightRecordService::updateStatistics(const FlightDataPoint &point) {
    // Needs an active flight; onPositionChanged has checked that. The reference changes the flight
    // in place.
    ActiveFlightMeta &m = *m_activeFlight;
    // A missing quantity (not a finite number) leaves its maximum as it was.
    if (std::isfinite(point.groundSpeed) && point.groundSpeed > m.maxSpeed)
        m.maxSpeed = point.groundSpeed;
    // Height above home: the airfield's own elevation says nothing about the flight.
    if (std::isfinite(point.relativeAltitude) && point.relativeAltitude > m.maxAltitude)
        m.maxAltitude = point.relativeAltitude;
    // Each leg is added unrounded; only the display rounds, once, the whole distance.
    if (m.lastPoint) {
        // The first point has no predecessor and adds no distance. From the second on, the leg
        // from the previous accepted point is added.
        const QGeoCoordinate &a = m.lastPoint->position;
        const QGeoCoordinate &b = point.position;
        m.distance += MapUtil::distanceMetres(LatLng{a.latitude(), a.longitude()}, LatLng{b.latitude(), b.longitude()});
    }
    m.lastSampleTime = point.timestamp();
    // Counted from the start to this sample and cut to whole seconds: 1999 ms give 1. A clock that
    // stepped back behind the start gives 0, not a negative duration. A flight that ends with 0 is
    // removed by the next start-up clean-up.
    const qint64 elapsedMs = point.timestampMs - m.startTime.toMSecsSinceEpoch();
    m.duration = elapsedMs > 0 ? static_cast<int>(elapsedMs / 1000) : 0;
    m.lastPoint = point;
    emit activeFlightChanged();
    // Last, so that the row gets the totals with this point in them.
    updateFlightMetadata(m);
}

FlightRecordService::RowUpdate FlightRecordService::rowUpdateOf(const ActiveFlightMeta &meta) {
    // The end written to the row is the time of the last sample, not the moment the link went
    // down.
    return RowUpdate{meta.lastSampleTime, meta.duration, meta.maxAltitude, meta.maxSpeed, meta.distance};
}

void FlightRecordService::updateFlightMetadata(const ActiveFlightMeta &meta) {
    // Nothing is left to do in the callback: writeRowUpdate has already logged a failure and held
    // the values.
    whenFinished(writeRowUpdate(meta.id, rowUpdateOf(meta)), this, [](const QFuture<void> &) {});
}

// Writes the row's values, or holds them while writing is failing. A failure is logged, held
// for the next try and reported through the future.
QFuture<void> FlightRecordService::writeRowUpdate(const QString &id, const RowUpdate &u) {
    // While writing fails nothing goes to the database directly, or a new value could overtake
    // older ones still held. The finished future means taken care of, not written.
    if (m_writeFailing) {
        holdRowUpdate(id, u);
        return finishedVoid();
    }
    Completer<void> settle;
    whenFinished(m_database.updateFlightMetadata(id, u.end, u.duration, u.maxAltitude, u.maxSpeed, u.distance), this,
                 [this, id, u, settle](const QFuture<void> &f) mutable {
                     const QString error = futureErrorText(f);
                     if (!error.isEmpty()) {
                         LogUtil::d(QStringLiteral("更新飞行记录元数据失败: ") + error);
                         // Held for the retry that writeFailed arranges. The values were captured
                         // with the call, so they are still there when the flight has ended in the
                         // meantime.
                         holdRowUpdate(id, u);
                         writeFailed(error);
                         settle.fail(futureException(f));
                         return;
                     }
                     settle.complete();
                 });
    return settle.future();
}

void FlightRecordService::saveDataPoint(const FlightDataPoint &point) {
    if (!m_activeFlight) {
        LogUtil::d(QStringLiteral("保存数据点失败: no active flight"));
        return;
    }
    // The id is copied because the flight may be over, or another one active, when the write
    // answers; a failed point must still go to its own flight.
    const QString id = m_activeFlight->id;
    if (m_writeFailing) {
        holdPoint(id, point);
        return;
    }
    whenFinished(m_database.saveFlightDataPoint(id, point), this, [this, id, point](const QFuture<void> &f) {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            LogUtil::d(QStringLiteral("保存数据点失败: ") + error);
            holdPoint(id, point);
            writeFailed(error);
        }
    });
}

// ---- when writing fails ----

void FlightRecordService::holdPoint(const QString &flightId, const FlightDataPoint &point) {
    // Writes issued before the failure was seen come back in any order: keep time order.
    auto later = std::upper_bound(m_heldPoints.begin(), m_heldPoints.end(), point.timestampMs,
                                  [](qint64 t, const PendingFlightPoint &p) { return t < p.point.timestampMs; });
    // Inserted behind all points that are not later: with 100 and 300 held, a late 200 goes
    // between them, and a second 300 goes after the first.
    m_heldPoints.insert(later, PendingFlightPoint{flightId, point});
    // Bounds the memory used in a long failure. The earliest points go first, and their number is
    // kept for the message shown when writing works again.
    while (m_heldPoints.size() > m_heldPointLimit) {
        m_heldPoints.removeFirst();
        ++m_droppedPoints;
    }
}

void FlightRecordService::holdRowUpdate(const QString &id, const RowUpdate &u) {
    // Makes an entry if the flight has none. An existing entry keeps its creation time, so a row
    // that is still missing will be created as well.
    std::optional<RowUpdate> &held = m_pendingRows[id].update;
    if (!held || held->end <= u.end) // an older update coming back late never replaces a newer one
        held = u;
}

void FlightRecordService::writeFailed(const QString &error) {
    // The user is told once per failure period; later failures find the flag already set and just
    // see to the retry.
    if (!m_writeFailing) {
        m_writeFailing = true;
        LogUtil::e(QStringLiteral("飞行记录写入失败，数据暂存内存: ") + error);
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("flight.recorder.write_failed")));
    }
    // During a retry no timer is set, since its callback looks at everything held meanwhile.
    // Otherwise each failure restarts the wait, so a burst of failed writes leads to one retry.
    if (!m_retrying) {
        m_retryTimer.cancel();
        m_retryTimer = sv::Scheduler::current().singleShot(kRetryMs, this, [this] { retryWrites(); });
    }
}

// Writes everything held, in order: missing flight rows, the rows' latest values, then the
// points in one transaction. What fails stays held for the next try.
void FlightRecordService::retryWrites() {
    // One retry at a time; a second one would write newer values while the outcome of the older
    // ones is still open.
    if (m_retrying)
        return;
    m_retryTimer.cancel();
    m_retrying = true;
    // The flight being recorded goes with its newest values.
    if (m_activeFlight && m_isRecording)
        holdRowUpdate(m_activeFlight->id, rowUpdateOf(*m_activeFlight));
    // Both stores are emptied at the start. What is taken or fails while the writes run collects
    // in the empty ones and cannot be mixed up with what is on its way.
    std::map<QString, PendingRow> rows = std::exchange(m_pendingRows, {});
    const QList<PendingFlightPoint> points = std::exchange(m_heldPoints, {});

    struct RowWrites {
        QString id;
        PendingRow row;
        QFuture<void> create, update;
    };
    // Shared with the callback, which runs after this function has returned and needs each row
    // together with its two results.
    auto writes = std::make_shared<std::vector<RowWrites>>();
    QFuture<void> last = finishedVoid();
    for (const auto &[id, row] : rows) {
        // Finished futures stand for writes that are not needed, so the check below finds no error
        // in them.
        RowWrites w{id, row, finishedVoid(), finishedVoid()};
        if (row.createAt)
            last = w.create = m_database.createFlightRecord(id, *row.createAt, *row.createAt);
        // Asked for after the creation, because an update of a row that does not exist changes
        // nothing and reports no error.
        if (row.update) {
            const RowUpdate &u = *row.update;
            last = w.update =
                m_database.updateFlightMetadata(id, u.end, u.duration, u.maxAltitude, u.maxSpeed, u.distance);
        }
        writes->push_back(w);
    }
    const QFuture<void> pointWrite = points.isEmpty() ? finishedVoid() : m_database.saveFlightDataPoints(points);
    if (!points.isEmpty())
        last = pointWrite;

    // The database runs the writes in the order they were asked for: the last one finishing
    // means all have.
    whenFinished(last, this, [this, writes, points, pointWrite](const QFuture<void> &) {
        // Cleared first: otherwise writeFailed would set no timer and the retryWrites call further
        // down would return at once.
        m_retrying = false;
        QString error;
        for (const RowWrites &w : *writes) {
            PendingRow again;
            if (const QString e = futureErrorText(w.create); !e.isEmpty()) {
                again.createAt = w.row.createAt;
                error = e;
            }
            // If the creation failed, the update is held again even without an error of its own,
            // as it found no row to change.
            if (const QString e = futureErrorText(w.update); !e.isEmpty() || again.createAt) {
                again.update = w.row.update;
                if (!e.isEmpty())
                    error = e;
            }
            if (again.createAt || again.update) {
                // The flight may have a newer entry from the time of the retry. The creation time
                // is added to it, and holdRowUpdate keeps whichever update is later.
                PendingRow &now = m_pendingRows[w.id];
                if (again.createAt)
                    now.createAt = again.createAt;
                if (again.update)
                    holdRowUpdate(w.id, *again.update);
            }
        }
        // The points were written in one transaction, so a failure means none is stored, and
        // holding them all again cannot double any. holdPoint sorts them in with newer ones and
        // applies the limit again.
        if (const QString e = futureErrorText(pointWrite); !e.isEmpty()) {
            error = e;
            for (const PendingFlightPoint &p : points)
                holdPoint(p.flightId, p.point);
        }
        if (!error.isEmpty()) {
            LogUtil::d(QStringLiteral("重试写入飞行记录失败: ") + error);
            writeFailed(error);
            return;
        }
        // Taken while this try ran: written at once.
        if (!m_heldPoints.isEmpty() || !m_pendingRows.empty()) {
            retryWrites();
            return;
        }
        // Reached only with nothing held. Until here new samples were held as well, so a direct
        // write cannot pass an older one.
        m_writeFailing = false;
        // Reads the count and resets it, so the next failure period counts from 0.
        const int lost = std::exchange(m_droppedPoints, 0);
        LogUtil::i(QStringLiteral("飞行记录写入已恢复"));
        UiUtil::showSuccessSnackBar(lost == 0
                                        ? AppTranslations::tr(QStringLiteral("flight.recorder.write_resumed"))
                                        : AppTranslations::tr(QStringLiteral("flight.recorder.write_resumed_lost"))
                                              .replace(QStringLiteral("{count}"), QString::number(lost)));
    });
}

// ---- the records list ----

QFuture<void> FlightRecordService::loadFlightRecordsPage(int page) {
    if (page < 0)
        page = 0;
    if (page == 0) {
        // The list is emptied at once, before the database answers; if the query fails, it stays
        // empty.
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
                     // With a page size of 20 and 45 flights, page 2 begins at 40 and is listed,
                     // and 60 < 45 says that nothing follows. Page 3 would begin at 60 and just
                     // switches hasMore off. An empty database takes that path for page 0.
                     if (first < result.totalCount) {
                         if (page == 0) {
                             // Replaces the whole list, so a flight that putSummary added while
                             // the query ran does not appear twice.
                             m_records.assign(
                                 std::vector<FlightRecordSummary>(result.summaries.begin(), result.summaries.end()));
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
                         // Moves on only after success: when a page fails, loadNextPage asks for
                         // the same one again.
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
    // Two calls before the first has answered ask for the same page; the check against the listed
    // ids keeps the second from adding anything.
    return loadFlightRecordsPage(m_currentPage + 1);
}

QFuture<std::optional<FlightRecord>> FlightRecordService::loadFullRecord(const QString &id) {
    Completer<std::optional<FlightRecord>> settle;
    whenFinished(m_database.getFlightRecord(id), this, [settle](const QFuture<std::optional<FlightRecord>> &f) mutable {
        if (const std::exception_ptr error = futureException(f)) {
            LogUtil::d(QStringLiteral("加载飞行记录失败: ") + futureErrorText(f));
            settle.fail(error);
            return;
        }
        // An empty optional is a valid answer, meaning that there is no such flight; only a failed
        // query fails the future.
        settle.complete(f.result());
    });
    return settle.future();
}

QFuture<void> FlightRecordService::deleteFlightRecord(const QString &id) {
    Completer<void> settle;
    // The list changes after the database has confirmed the deletion, so a flight that could not
    // be deleted stays visible.
    whenFinished(m_database.deleteFlightRecord(id), this, [this, id, settle](const QFuture<void> &f) mutable {
        if (auto error = futureException(f)) {
            settle.fail(error);
            return;
        }
        // Runs backwards, because removing an entry moves the later ones down and a forward loop
        // would skip the next one.
        for (int i = m_records.size() - 1; i >= 0; --i)
            if (m_records.at(i).id == id)
                m_records.removeAt(i);
        settle.complete();
    });
    return settle.future();
}

// ---- start-up clean-up ----

QFuture<void> FlightRecordService::deleteZeroDurationRecords() {
    // Failures are logged and the future still completes without an error, so a failed clean-up
    // does not hold up whoever waits for it.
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
                         // The flight being recorded also has duration 0 in its row until a sample
                         // at least one second after the start has been written, so it has to be
                         // left out by its id.
                         if (s.duration == 0 && !(m_activeFlight && m_activeFlight->id == s.id))
                             deletions.append(m_database.deleteFlightRecord(s.id));
                     }
                     const QFuture<void> last = deletions.isEmpty() ? finishedVoid() : deletions.last();
                     // All the futures are captured, not just the last: an earlier deletion can
                     // have failed even when the last one went well.
                     whenFinished(last, this, [this, deletions, settle](const QFuture<void> &) mutable {
                         for (const QFuture<void> &d : deletions) {
                             const QString error = futureErrorText(d);
                             if (!error.isEmpty()) {
                                 LogUtil::d(QStringLiteral("删除0秒记录失败: ") + error);
                                 settle.complete();
                                 return;
                             }
                         }
                         // Reached when no deletion failed or none was needed. The list is read
                         // after them, so it does not show the removed flights.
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
