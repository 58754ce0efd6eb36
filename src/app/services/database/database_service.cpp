/*
 * Turns calls on the service into jobs for one worker thread and hands each result back as a
 * future. A public method prepares its values on the calling thread, op or write adds the checks
 * on the open file, and submit posts the job, which calls the DatabaseStore method that does the
 * SQL. News of an open travels the other way: the store's callback queues takeStatus on the
 * service's thread, which updates the observable state and notifies the user. The service's
 * m_status is therefore a copy that can lag behind the store's own while the event loop has not
 * run.
 */
#include "database_service.h"

#include "database_store.h"
#include "models/waypoint/altitude_reference.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/scheduler.h>

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <atomic>
#include <type_traits>

SV_OBSERVABLE_SETTER(DatabaseService, setIsInitialized, m_isInitialized, bool, isInitializedChanged)
SV_OBSERVABLE_SETTER(DatabaseService, setOpenError, m_openError, const QString &, openErrorChanged)

namespace {
// The message of a refused save, as the callers show it.
class SavedSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

qint64 nowMs() { return sv::Scheduler::current().nowMs(); }

// A millisecond time that is later than every one handed out before in this run.
qint64 uniqueMs() {
    // Shared by waypoint and parameter set ids, and atomic because callers may be on different
    // threads. With 1000 handed out last, a clock reading of 1000, or of 990 after a step back,
    // gives 1001; a reading of 1005 gives 1005.
    static std::atomic<qint64> last{0};
    qint64 now = nowMs();
    qint64 prev = last.load();
    qint64 next;
    do {
        // A failed exchange reloads prev with the value another thread stored, so next has to be
        // worked out again inside the loop.
        next = now > prev ? now : prev + 1;
    } while (!last.compare_exchange_weak(prev, next));
    return next;
}
} // namespace

// Only builds the path; the "databases" folder is created when the store opens the file.
QString DatabaseService::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("databases/") + fileName());
}

// Nothing is posted here, so the file stays untouched until onStart or the first operation. The
// callback is set before any job can run, so the worker never sees it change during an open.
DatabaseService::DatabaseService(QString path)
    : m_path(std::move(path)), m_store(std::make_shared<DatabaseStore>(m_path)),
      m_worker(std::make_unique<sv::sql::SerialWorker>()) {
    // Told on the worker thread; the observable state changes on this object's thread, before
    // the future of the open is seen finished there.
    m_store->onOpenResult = [this](const DatabaseStatus &status) {
        // The status is copied because the reference ends with the callback. With this object as
        // context, a call still queued when the service is destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this, status] { takeStatus(status); }, Qt::QueuedConnection);
    };
    // The two status texts are translated each time they are read, so a language change must make
    // their bindings read them again.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, &DatabaseService::statusChanged);
}

// An empty error counts as opened even when the file is read only or cannot be used at all; the
// off reason then tells why nothing is recorded.
void DatabaseService::takeStatus(const DatabaseStatus &status) {
    const bool opened = status.error.isEmpty();
    // Stored before any signal goes out: slots and the text methods below read m_status and would
    // otherwise describe the previous open.
    m_status = status;
    setOpenError(status.error);
    if (opened)
        setIsInitialized(true);
    emit statusChanged();
    if (!opened)
        return;
    // Told once, when the open ends: the records page keeps showing both.
    if (!status.movedAside.isEmpty()) {
        LogUtil::e(QStringLiteral("飞行数据库已损坏，已移至: ") + status.movedAside);
        UiUtil::showWarningSnackBar(movedAsideText());
    }
    if (status.off != DatabaseStatus::Off::None) {
        LogUtil::e(QStringLiteral("飞行记录已关闭: ") + recordingOffText());
        UiUtil::showWarningSnackBar(recordingOffText());
    }
}

QString DatabaseService::recordingOffText() const {
    QString text;
    switch (m_status.off) {
        case DatabaseStatus::Off::None: return {};
        case DatabaseStatus::Off::ReadOnlyLocation:
            text = AppTranslations::tr(QStringLiteral("flight.database.off.read_only"));
            break;
        case DatabaseStatus::Off::NewerFile:
            text = AppTranslations::tr(QStringLiteral("flight.database.off.newer_file"))
                       .replace(QStringLiteral("{version}"), QString::number(m_status.fileVersion));
            break;
        case DatabaseStatus::Off::NoLocation:
            text = AppTranslations::tr(QStringLiteral("flight.database.off.no_location"));
            break;
    }
    // The path goes in last, so a folder whose name happens to contain "{version}" is shown as it
    // is.
    return text.replace(QStringLiteral("{path}"), QDir::toNativeSeparators(m_path));
}

QString DatabaseService::movedAsideText() const {
    if (m_status.movedAside.isEmpty())
        return {};
    return AppTranslations::tr(QStringLiteral("flight.database.moved_aside"))
        .replace(QStringLiteral("{path}"), QDir::toNativeSeparators(m_status.movedAside));
}

DatabaseService::~DatabaseService() {
    m_worker.reset(); // runs what is queued, then stops
    // Queued jobs hold the store by shared pointer, but this callback holds a bare pointer to the
    // service, so it must not outlive it. It is cleared only once the worker has stopped, since an
    // open in progress could be calling it.
    m_store->onOpenResult = nullptr;
}

// A failed open is not final: the store marks itself initialized only on success, so the next
// operation tries again.
void DatabaseService::onStart() {
    whenFinished(init(), this, [](const QFuture<void> &f) {
        const QString error = futureErrorText(f);
        if (!error.isEmpty())
            LogUtil::e(QStringLiteral("打开飞行数据库失败: ") + error);
    });
}

void DatabaseService::onClose() {
    auto store = m_store;
    m_worker->post([store] { store->close(); });
}

// Blocks the calling thread. A status change queued by an open is still applied only when this
// object's event loop runs.
void DatabaseService::waitForIdle() { m_worker->drain(); }

// Set directly, not through the queue, so writes already waiting fail too if they have not yet
// reached their check.
void DatabaseService::simulateFullDisk(bool on) { m_store->simulateFullDisk.store(on); }

int DatabaseService::openCount() const {
    // Read after waitForIdle(); the worker is then at rest.
    return m_store->openCount();
}

// The promise is shared because QPromise can only be moved, while the job and this function both
// need it. The future is taken and started before posting, so the caller gets one that is already
// running.
template <typename T, typename Fn>
QFuture<T> DatabaseService::submit(Fn fn) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    m_worker->post([store = m_store, promise, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                fn(*store);
            else
                promise->addResult(fn(*store));
        } catch (...) {
            // Whatever fn throws ends up in the future instead of escaping into the worker thread,
            // and finish follows in both cases, so no waiter hangs.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Gives a future that has already failed, without using the worker. It is finished here because a
// QPromise destroyed unfinished cancels its future.
template <typename T>
QFuture<T> DatabaseService::failed(std::exception_ptr error) {
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

// An operation on the open file: the file is opened and repaired first; after onClose, reads
// give an empty result and writes do nothing.
template <typename T, typename Fn>
QFuture<T> DatabaseService::op(Fn fn) {
    return submit<T>([fn = std::move(fn)](DatabaseStore &store) -> T {
        store.ensureInitialized();
        // T() is an empty list, an empty optional or false. This also covers an open that ended
        // with no usable file, where the store holds no connection.
        if (!store.db())
            return T();
        return fn(store);
    });
}

// A write: refused (the future fails) when the file can only be read or not at all.
template <typename Fn>
QFuture<void> DatabaseService::write(Fn fn) {
    return submit<void>([fn = std::move(fn)](DatabaseStore &store) {
        store.ensureInitialized();
        // Must come before the null check: when the file is unavailable there is no connection
        // either, and the write would then seem to succeed while storing nothing.
        store.checkWritable();
        if (store.db()) // after onClose a write does nothing
            fn(store);
    });
}

QFuture<void> DatabaseService::init() {
    // Overlapping calls queue up; after the first success the store returns at once and does not
    // report the status again, so the user is not told twice.
    return submit<void>([](DatabaseStore &store) { store.init(); });
}

QFuture<void> DatabaseService::createFlightRecord(const QString &id, const QDateTime &startTime,
                                                  const QDateTime &endTime) {
    // "飞行记录 2025-03-07 14:05": the start in local time, seconds cut.
    const QString name =
        QStringLiteral("飞行记录 ") + startTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const qint64 start = startTime.toMSecsSinceEpoch();
    const qint64 end = endTime.toMSecsSinceEpoch();
    // Taken at the call, so created_at does not shift when the job waits behind others. The lambda
    // captures copies because it runs after this method has returned.
    const qint64 now = nowMs();
    return write([=](DatabaseStore &store) { store.createFlightRecord(id, name, start, end, now); });
}

QFuture<void> DatabaseService::saveFlightDataPoint(const QString &flightId, const FlightDataPoint &point) {
    return write([=](DatabaseStore &store) { store.saveFlightDataPoint(flightId, point); });
}

QFuture<void> DatabaseService::saveFlightDataPoints(const QList<PendingFlightPoint> &points) {
    return write([=](DatabaseStore &store) { store.saveFlightDataPoints(points); });
}

QFuture<void> DatabaseService::updateFlightMetadata(const QString &id, const QDateTime &endTime, int duration,
                                                    double maxAltitude, double maxSpeed, double distance) {
    const qint64 end = endTime.toMSecsSinceEpoch();
    return write(
        [=](DatabaseStore &store) { store.updateFlightMetadata(id, end, duration, maxAltitude, maxSpeed, distance); });
}

QFuture<QList<FlightRecord>> DatabaseService::getAllFlightRecords() {
    return op<QList<FlightRecord>>([=](DatabaseStore &store) { return store.getAllFlightRecords(); });
}

QFuture<std::optional<FlightRecord>> DatabaseService::getFlightRecord(const QString &id) {
    return op<std::optional<FlightRecord>>([=](DatabaseStore &store) { return store.getFlightRecord(id); });
}

QFuture<void> DatabaseService::deleteFlightRecord(const QString &id) {
    return write([=](DatabaseStore &store) { store.deleteFlightRecord(id); });
}

QFuture<FlightRecordPage> DatabaseService::getFlightRecordSummaries(int offset, int limit) {
    return op<FlightRecordPage>([=](DatabaseStore &store) { return store.getFlightRecordSummaries(offset, limit); });
}

QFuture<void> DatabaseService::saveWaypointSet(const QString &id, const QString &name, const QList<Waypoint> &waypoints,
                                               std::optional<double> homeAltitude) {
    // Altitudes are converted in a copy, leaving the caller's list as it was. A refusal returns
    // before anything is queued, so no part of the set reaches the database.
    QList<Waypoint> items = waypoints;
    if (const auto refused = AltitudeReference::toAboveHome(items, homeAltitude))
        return failed<void>(std::make_exception_ptr(SavedSetError(refused->toStdString())));
    const qint64 now = nowMs();
    return write([=](DatabaseStore &store) { store.saveWaypointSet(id, name, items, now); });
}

QFuture<QList<SavedSetEntry>> DatabaseService::getSavedWaypointSets() {
    return op<QList<SavedSetEntry>>([=](DatabaseStore &store) { return store.getSavedWaypointSets(); });
}

QFuture<QList<SavedWaypointItem>> DatabaseService::loadWaypointSet(const QString &setId) {
    return op<QList<SavedWaypointItem>>([=](DatabaseStore &store) { return store.loadWaypointSet(setId); });
}

QFuture<void> DatabaseService::deleteSavedWaypointSet(const QString &setId) {
    return write([=](DatabaseStore &store) { store.deleteSavedWaypointSet(setId); });
}

// False can also mean that no file is open, because op then answers with a default bool; a failed
// query arrives as an exception instead.
QFuture<bool> DatabaseService::isWaypointSetNameExists(const QString &name) {
    return op<bool>([=](DatabaseStore &store) { return store.isWaypointSetNameExists(name); });
}

QFuture<void> DatabaseService::saveParameterSet(const QString &id, const QString &name,
                                                const QList<Parameter> &parameters) {
    const qint64 now = nowMs();
    return write([=](DatabaseStore &store) { store.saveParameterSet(id, name, parameters, now); });
}

QFuture<QList<SavedSetEntry>> DatabaseService::getSavedParameterSets() {
    return op<QList<SavedSetEntry>>([=](DatabaseStore &store) { return store.getSavedParameterSets(); });
}

QFuture<QList<SavedParameterItem>> DatabaseService::loadParameterSet(const QString &setId) {
    return op<QList<SavedParameterItem>>([=](DatabaseStore &store) { return store.loadParameterSet(setId); });
}

QFuture<void> DatabaseService::deleteSavedParameterSet(const QString &setId) {
    return write([=](DatabaseStore &store) { store.deleteSavedParameterSet(setId); });
}

QFuture<bool> DatabaseService::isParameterSetNameExists(const QString &name) {
    return op<bool>([=](DatabaseStore &store) { return store.isParameterSetNameExists(name); });
}

QString DatabaseService::newWaypointSetId() { return QString::number(uniqueMs()); }

// Uniqueness within a run rests on the ms part alone; the random number, 0 to 999, may repeat. An
// id looks like "param_1741331100000_42".
QString DatabaseService::newParameterSetId() {
    return QStringLiteral("param_%1_%2").arg(uniqueMs()).arg(QRandomGenerator::global()->bounded(1000));
}
