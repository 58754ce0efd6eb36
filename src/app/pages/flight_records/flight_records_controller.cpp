/*
 * Puts the recorder's flight list on a page: it starts loads and deletions on the service, tracks
 * how many loads are running and turns failures into a log line and a message. The first page, a
 * refresh and the next page all go through runLoad, while deletion has its own path that leaves
 * the loading state alone. Rows, the has-more flag and the database notices are read from the
 * service on demand, so its signals are simply passed on to the page.
 */
#include "flight_records_controller.h"

#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "translations/app_translations.h"
#include "utils/date_format_util.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <memory>

// A recorder must be registered when none is passed in, because the body uses m_service straight
// away.
FlightRecordsController::FlightRecordsController(FlightRecordService *service, Navigate navigate)
    : m_service(service ? service : sv::ServiceRegistry::instance().find<FlightRecordService>()),
      m_navigate(std::move(navigate)) {
    if (!m_navigate) {
        // The router is looked up at each call, not here, so it may be registered after this
        // controller. With no router the call does nothing.
        m_navigate = [](const QString &route, const QVariant &argument) {
            if (auto *router = sv::ServiceRegistry::instance().find<sv::Router>())
                router->toNamed(route, argument);
        };
    }
    m_model = new FlightRecordListModel(m_service->records(), this,
                                        {{QByteArrayLiteral("startTimeText"), [](const FlightRecordSummary &s) {
                                              return QVariant(formatStartTime(s.startTime));
                                          }}});
    connect(m_service, &FlightRecordService::hasMoreChanged, this, &FlightRecordsController::hasMoreRecordsChanged);
    // One status signal covers both recordingOffText and movedAsideText, which are read afresh
    // from the database.
    connect(&m_service->database(), &DatabaseService::statusChanged, this, &FlightRecordsController::noticesChanged);
}

QString FlightRecordsController::recordingOffText() const { return m_service->database().recordingOffText(); }
QString FlightRecordsController::movedAsideText() const { return m_service->database().movedAsideText(); }

SV_OBSERVABLE_SETTER(FlightRecordsController, setIsLoading, m_isLoading, bool, isLoadingChanged)

void FlightRecordsController::onStart() { loadInitial(); }

bool FlightRecordsController::hasMoreRecords() const { return m_service->hasMore(); }

// The load is already running when it arrives here, since the callers start it while building the
// argument.
QFuture<void> FlightRecordsController::runLoad(QFuture<void> load) {
    // Loads may overlap: with a refresh and a next page running the count is 2, the first to end
    // leaves 1 and the view stays up, the second brings 0.
    ++m_pendingLoads;
    setIsLoading(true);
    Completer<void> done;
    whenFinished(load, this, [this, done](QFuture<void> f) mutable {
        // Counted down before the error check, so a failed load also releases the loading view.
        if (--m_pendingLoads == 0)
            setIsLoading(false);
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            LogUtil::e(QStringLiteral("Loading flight records failed: ") + error);
            // A file that cannot be recorded into (a newer program's) may not be readable either:
            // the page already says why, a second, vaguer message would only mislead.
            if (recordingOffText().isEmpty())
                UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("flight.records.error.load_failed")));
            done.fail(futureException(f));
            return;
        }
        done.complete();
    });
    return done.future();
}

QFuture<void> FlightRecordsController::loadInitial() { return runLoad(m_service->loadFlightRecordsPage(0)); }
QFuture<void> FlightRecordsController::refresh() { return runLoad(m_service->reloadRecords()); }
QFuture<void> FlightRecordsController::loadMore() { return runLoad(m_service->loadNextPage()); }

QFuture<void> FlightRecordsController::deleteFlight(const QString &id) {
    Completer<void> done;
    // No row is removed here; the list changes when the service changes its records.
    whenFinished(m_service->deleteFlightRecord(id), this, [done](QFuture<void> f) mutable {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            LogUtil::e(QStringLiteral("Deleting a flight record failed: ") + error);
            UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("flight.records.delete.failed")));
            done.fail(futureException(f));
            return;
        }
        done.complete();
    });
    return done.future();
}

// These wrappers drop the future, but failures are still logged and shown.
void FlightRecordsController::refreshRecords() { refresh(); }
void FlightRecordsController::loadMoreRecords() { loadMore(); }
void FlightRecordsController::deleteRecord(const QString &id) { deleteFlight(id); }

void FlightRecordsController::openRecord(const QString &id) {
    m_navigate(QStringLiteral("/flight_playback"), QVariant(id));
}

QString FlightRecordsController::formatDuration(int seconds) {
    const QString h = AppTranslations::tr(QStringLiteral("display.unit.hour"));
    const QString min = AppTranslations::tr(QStringLiteral("display.unit.minute"));
    const QString s = AppTranslations::tr(QStringLiteral("display.unit.second"));
    // Negative durations read as zero seconds.
    seconds = std::max(0, seconds);
    const int m = seconds / 60;
    const int r = seconds % 60;
    if (m < 1)
        return QString::number(r) + s;
    if (m < 60)
        return QString::number(m) + min + (r ? QString::number(r) + s : QString());
    // 3725 s gives m = 62, so mm = 2 and the text has 1 hour and 2 minutes; 3600 s gives the hour
    // alone.
    const int mm = m % 60;
    return QString::number(seconds / 3600) + h + (mm ? QString::number(mm) + min : QString());
}

QString FlightRecordsController::formatDistance(double metres) {
    // 1234.5 becomes "1.23km". The unit signs are fixed text, unlike the translated ones of
    // formatDuration.
    if (metres >= 1000)
        return QString::number(metres / 1000, 'f', 2) + QStringLiteral("km");
    return QString::number(metres, 'f', 1) + QStringLiteral("m");
}

QString FlightRecordsController::formatStartTime(const QDateTime &time) { return DateFormatUtil::formatDateTime(time); }
