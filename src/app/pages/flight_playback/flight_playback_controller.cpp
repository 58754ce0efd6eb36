/*
 * Replays a recorded flight by moving a millisecond clock over the time offsets of its points.
 * Loading ends in setRecord(), which fills the record, the track and the offsets that the other
 * methods rely on. From then on a timer tick or a seek sets the clock, findIndexByTime() turns it
 * into a point index, and updateCurrentState() publishes that point and moves the map if it
 * follows. The map and the record may become ready in either order, so both setRecord() and
 * onMapReady() centre the view.
 */
#include "flight_playback_controller.h"

#include "services/flight_record/flight_record_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/map_util.h"
#include "utils/ui_util.h"

#include "map/map_controller.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The service may still be null after the registry lookup; loadArgument() handles that case. The
// default close action looks the router up when it runs, and does nothing if none is registered.
FlightPlaybackController::FlightPlaybackController(FlightRecordService *service, std::function<void()> closePage)
    : m_service(service ? service : sv::ServiceRegistry::instance().find<FlightRecordService>()),
      m_closePage(closePage ? std::move(closePage) : [] {
          if (auto *router = sv::ServiceRegistry::instance().find<sv::Router>())
              router->back();
      }),
      m_mapController(new sv::map::MapController(this)) {
    // The time texts contain a translated separator, so a language change must make them be read
    // again.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this,
            &FlightPlaybackController::timeTextsChanged);
    // The map view reports itself ready through its camera.
    connect(m_mapController, &sv::map::MapController::readyChanged, this, [this] {
        if (m_mapController->isReady())
            onMapReady();
    });
}

FlightPlaybackController::~FlightPlaybackController() { m_playbackTimer.cancel(); }

SV_OBSERVABLE_SETTER(FlightPlaybackController, setIsLoading, m_isLoading, bool, isLoadingChanged)
SV_OBSERVABLE_SETTER(FlightPlaybackController, setIsPlaying, m_isPlaying, bool, isPlayingChanged)
SV_OBSERVABLE_SETTER(FlightPlaybackController, setProgress, m_progress, double, progressChanged)
SV_OBSERVABLE_SETTER(FlightPlaybackController, setPanelPosition, m_panelPosition, double, panelPositionChanged)

void FlightPlaybackController::setCurrentTime(qint64 v) {
    // The formatted text depends on the clock, so both signals go out together, and only when
    // assign() reports a change.
    if (m_currentTime.assign(v)) {
        emit currentTimeChanged();
        emit timeTextsChanged();
    }
}

QObject *FlightPlaybackController::mapControllerObject() const { return m_mapController; }

void FlightPlaybackController::onStart() { setPanelPosition(0.0); }

// The flag makes a load still under way drop its result, so a page already left is neither filled
// nor closed a second time.
void FlightPlaybackController::onClose() {
    m_closed = true;
    m_playbackTimer.cancel();
}

void FlightPlaybackController::closeWithError(const QString &key) {
    setIsLoading(false);
    UiUtil::showErrorSnackBar(AppTranslations::tr(key));
    m_closePage();
}

// The returned future finishes normally even when loading fails; the user learns of the failure
// from the message, and the page closes.
QFuture<void> FlightPlaybackController::loadArgument(const QVariant &argument) {
    Completer<void> done;
    if (argument.typeId() != QMetaType::QString || !m_service) {
        closeWithError(QStringLiteral("flight.playback.error.load_failed"));
        done.complete();
        return done.future();
    }
    whenFinished(m_service->loadFullRecord(argument.toString()), this,
                 [this, done](QFuture<std::optional<FlightRecord>> f) mutable {
                     // Completed before the closed check, so a caller waiting on the future is
                     // released even when the page has gone.
                     done.complete();
                     if (m_closed)
                         return;
                     const QString error = futureErrorText(f);
                     if (!error.isEmpty()) {
                         // The flight is there but its data cannot be read (damaged pages).
                         LogUtil::e(QStringLiteral("Loading a flight for playback failed: ") + error);
                         closeWithError(QStringLiteral("flight.playback.error.unreadable"));
                         return;
                     }
                     // Reached only without an error text, because result() would rethrow an
                     // exception stored in the future.
                     setRecord(f.result());
                 });
    return done.future();
}

// A missing record closes the page silently, and one without points closes it with an info
// message. Past both checks there is at least one point, which the first() calls below need.
void FlightPlaybackController::setRecord(const std::optional<FlightRecord> &record) {
    if (!record) {
        // Unknown id (a flight deleted meanwhile): back without a message.
        setIsLoading(false);
        m_closePage();
        return;
    }
    if (record->dataPoints.isEmpty()) {
        setIsLoading(false);
        UiUtil::showInfoSnackBar(AppTranslations::tr(QStringLiteral("flight.playback.error.empty_data")));
        m_closePage();
        return;
    }
    m_record = record;
    const QList<FlightDataPoint> &points = m_record->dataPoints;
    m_initialCenter = points.first().position;
    m_startPosition = points.first().position;
    m_trackPoints.clear();
    m_trackPoints.reserve(points.size());
    for (const auto &p : points)
        m_trackPoints.append(QVariant::fromValue(p.position));
    const qint64 first = points.first().timestampMs;
    // Timestamps 5000, 5200 and 5450 become offsets 0, 200 and 450. The binary search in
    // findIndexByTime() needs them in ascending order.
    m_timeOffsets.clear();
    m_timeOffsets.reserve(static_cast<size_t>(points.size()));
    for (const auto &p : points)
        m_timeOffsets.push_back(p.timestampMs - first);
    m_currentIndex = 0;
    emit flightRecordChanged();
    emit timeTextsChanged();
    updateCurrentState(0);
    setIsLoading(false);
    if (m_isMapReady)
        m_mapController->move(m_initialCenter, kFlightZoom);
}

// The last offset equals the last timestamp minus the first, so the fallback computes the same
// length straight from the points. Without a record the length is 0.
qint64 FlightPlaybackController::length() const {
    if (!m_timeOffsets.empty())
        return m_timeOffsets.back();
    if (!m_record || m_record->dataPoints.isEmpty())
        return 0;
    return m_record->dataPoints.last().timestampMs - m_record->dataPoints.first().timestampMs;
}

QGeoCoordinate FlightPlaybackController::endPosition() const {
    return m_record && !m_record->dataPoints.isEmpty() ? m_record->dataPoints.last().position : QGeoCoordinate();
}

// The pointer leads into m_record and is valid only until another record is set.
const FlightDataPoint *FlightPlaybackController::currentPoint() const {
    if (!m_record || m_currentIndex >= m_record->dataPoints.size())
        return nullptr;
    return &m_record->dataPoints.at(m_currentIndex);
}

void FlightPlaybackController::togglePlayback() {
    if (!m_record)
        return;
    if (m_isPlaying)
        pausePlayback();
    else
        startPlayback();
}

void FlightPlaybackController::startPlayback() {
    if (!m_record)
        return;
    // Starting at the end rewinds to the first point, so play after a finished flight begins
    // again.
    if (m_currentTime >= length()) {
        m_currentIndex = 0;
        setCurrentTime(0);
        updateCurrentState(0);
    }
    setIsPlaying(true);
    // Counting starts here; otherwise the first tick would add the whole pause to the flight
    // clock.
    m_lastUpdateTime = sv::Scheduler::current().nowMs();
    // The method is also called while playing, after a speed change, so the running timer is
    // cancelled before it is replaced.
    m_playbackTimer.cancel();
    m_playbackTimer = sv::Scheduler::current().periodic(kTickMs, this, [this] { updatePlayback(); });
}

void FlightPlaybackController::pausePlayback() {
    setIsPlaying(false);
    m_playbackTimer.cancel();
}

void FlightPlaybackController::updatePlayback() {
    if (!m_record || m_record->dataPoints.isEmpty())
        return;
    const qint64 now = sv::Scheduler::current().nowMs();
    const qint64 elapsed = now - m_lastUpdateTime;
    m_lastUpdateTime = now;
    // Measured time is used, not the nominal tick, so a late tick catches up: 50 ms at speed 4
    // advance the flight by 200 ms.
    const qint64 advance = static_cast<qint64>(static_cast<double>(elapsed) * m_playbackSpeed);
    const qint64 t = m_currentTime + advance;
    const qint64 total = length();
    if (t < total) {
        const int i = findIndexByTime(t);
        // Several ticks can fall on the same point; publishing only on a change spares the
        // observers and the map repeated updates.
        if (i != m_currentIndex) {
            m_currentIndex = i;
            updateCurrentState(i);
        }
        setCurrentTime(t);
        setProgress(static_cast<double>(t) / static_cast<double>(total));
        return;
    }
    // The tick that reaches or passes the end lands exactly on the last point, with the clock at
    // the total and progress at 1, and then stops the timer.
    m_currentIndex = static_cast<int>(m_record->dataPoints.size()) - 1;
    updateCurrentState(m_currentIndex);
    setCurrentTime(total);
    setProgress(1.0);
    pausePlayback();
}

// With offsets 0, 100 and 200, t = 150 finds the entry 200 at index 2 and steps back to 1. Among
// equal offsets the last point wins. Starting at the current index shortens the search during
// playback; a seek backwards searches from the beginning.
int FlightPlaybackController::findIndexByTime(qint64 t) const {
    if (m_timeOffsets.empty())
        return 0;
    auto from = m_timeOffsets.begin();
    if (m_currentIndex > 0 && m_currentIndex < static_cast<int>(m_timeOffsets.size()) &&
        t >= m_timeOffsets[static_cast<size_t>(m_currentIndex)])
        from += m_currentIndex;
    const auto after = std::upper_bound(from, m_timeOffsets.end(), t);
    // When t lies before the first offset the subtraction gives -1, which is raised to 0.
    return std::max(0, static_cast<int>(after - m_timeOffsets.begin()) - 1);
}

void FlightPlaybackController::seekTo(double fraction) {
    if (!m_record)
        return;
    // NaN has to be refused first, because clamp would let it through to the rounding.
    if (!std::isfinite(fraction))
        return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // A fraction of 0.25 in a flight of 10000 ms gives 2500 ms. A running timer is left alone and
    // continues from there.
    const qint64 t = std::llround(static_cast<double>(length()) * fraction);
    setCurrentTime(t);
    m_currentIndex = findIndexByTime(t);
    updateCurrentState(m_currentIndex);
    setProgress(fraction);
}

// Only the listed speeds are accepted; 3.0, for example, is ignored.
void FlightPlaybackController::setPlaybackSpeed(double speed) {
    const QList<double> speeds = playbackSpeeds();
    if (!speeds.contains(speed))
        return;
    if (m_playbackSpeed != speed) {
        m_playbackSpeed = speed;
        emit playbackSpeedChanged();
    }
    // Restarting resets the reference time, so the new speed applies only to time from now on.
    if (m_isPlaying)
        startPlayback();
}

// The map does not move here; it follows from the next point that updateCurrentState() takes.
void FlightPlaybackController::toggleFollowAircraft() {
    m_followAircraft = !m_followAircraft;
    emit followAircraftChanged();
}

void FlightPlaybackController::onMapReady() {
    if (!m_isMapReady) {
        m_isMapReady = true;
        emit isMapReadyChanged();
    }
    // The centre is invalid until a record is set; in that case setRecord() makes the move later.
    if (m_initialCenter.isValid())
        m_mapController->move(m_initialCenter, kFlightZoom);
}

// Callers set m_currentIndex beforehand, because the index property is announced by the same
// currentChanged signal. An index outside the record changes nothing.
void FlightPlaybackController::updateCurrentState(int index) {
    if (!m_record || index < 0 || index >= m_record->dataPoints.size())
        return;
    m_current = m_record->dataPoints.at(index);
    const QGeoCoordinate &p = m_current.position;
    // Distance from the first point of the flight, rounded to whole metres.
    m_currentDistanceFromHome = std::round(MapUtil::distanceMetres(
        {m_startPosition.latitude(), m_startPosition.longitude()}, {p.latitude(), p.longitude()}));
    // Every observer of the current point rebuilds, also where a value stayed the same.
    emit currentChanged();
    // Passing the present zoom back keeps the level the user has chosen.
    if (m_isMapReady && m_followAircraft)
        m_mapController->move(p, m_mapController->zoom());
}

namespace {
// 65000 ms give 1 minute and "05" seconds. Minutes do not roll over into hours: 3725000 ms give 62
// and "05".
QString clockText(qint64 ms) {
    return QString::number(ms / 60000) + AppTranslations::tr(QStringLiteral("display.unit.time_separator")) +
           QStringLiteral("%1").arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

QString FlightPlaybackController::formatCurrentTime() const {
    if (!m_record || m_record->dataPoints.isEmpty())
        return QStringLiteral("0:00");
    return clockText(m_currentTime);
}

QString FlightPlaybackController::formatTotalDuration() const {
    if (!m_record || m_record->dataPoints.isEmpty())
        return QStringLiteral("0:00");
    return clockText(m_record->dataPoints.last().timestampMs - m_record->dataPoints.first().timestampMs);
}

// Any position above 0 counts as the right side. With the panel at 980 on a width of 1280, a
// change to 1000 moves it to 700; a screen narrower than panel and handle gives 0.
void FlightPlaybackController::setScreenWidth(double width) {
    if (width == m_screenWidth)
        return;
    m_screenWidth = width;
    emit screenWidthChanged();
    // A panel resting at the right edge stays there.
    if (m_panelPosition > 0)
        setPanelPosition(std::max(0.0, panelRange()));
}

// At width 1280 the range is 980: a target below 160 goes to 0, one above 820 goes to 980, and 400
// stays 400. A step that would leave the range is ignored.
void FlightPlaybackController::updatePanelPosition(double dx) {
    const double range = panelRange();
    const double x = m_panelPosition + dx;
    if (x < 0 || x > range)
        return;
    if (x < kSnapZone)
        setPanelPosition(0);
    else if (x > range - kSnapZone)
        setPanelPosition(range);
    else
        setPanelPosition(x);
}

// A release faster than 200 in either direction goes to the edge it points at. A slower one goes
// by the half: with a range of 980, position 500 ends at 980 and 490 at 0.
void FlightPlaybackController::snapPanel(double velocity) {
    const double range = std::max(0.0, panelRange());
    if (std::abs(velocity) > kFlingSpeed)
        setPanelPosition(velocity > 0 ? range : 0);
    else
        setPanelPosition(m_panelPosition > range / 2 ? range : 0);
}

// 81 and above is Good, 51 to 80 Middle, 50 and below Bad.
FlightPlaybackController::Band FlightPlaybackController::linkQualityBand(int percent) {
    if (percent > 80)
        return Band::Good;
    if (percent <= 50)
        return Band::Bad;
    return Band::Middle;
}

FlightPlaybackController::Band FlightPlaybackController::rssiBand(int percent) { return linkQualityBand(percent); }

// 6 to 10 satellites are Middle.
FlightPlaybackController::Band FlightPlaybackController::satelliteBand(int count) {
    if (count >= 11)
        return Band::Good;
    if (count <= 5)
        return Band::Bad;
    return Band::Middle;
}

// The limits differ from the link quality: 51 is already Good here, and Middle runs from 21 to 50.
FlightPlaybackController::Band FlightPlaybackController::batteryBand(int percent) {
    if (percent >= 51)
        return Band::Good;
    if (percent <= 20)
        return Band::Bad;
    return Band::Middle;
}

QString FlightPlaybackController::formatHeading(double degrees) {
    return formatQuantity(degrees, 0, QStringLiteral("°"));
}

QString FlightPlaybackController::formatQuantity(double value, int decimals, const QString &unit) {
    if (!std::isfinite(value))
        return QStringLiteral("--");
    return QString::number(value, 'f', decimals) + unit;
}

// The marker needs a usable angle, while currentHeading() keeps the raw value so its text can show
// "--".
double FlightPlaybackController::markerHeading() const {
    return std::isfinite(m_current.heading) ? m_current.heading : 0.0;
}
