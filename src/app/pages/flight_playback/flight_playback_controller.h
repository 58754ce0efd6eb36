#pragma once

#include "models/flight_record.h"

#include <reactive/observable.h>
#include <reactive/scheduler.h>

#include <QGeoCoordinate>
#include <QList>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

class FlightRecordService;
namespace sv::map {
class MapController;
}

// Plays one recorded flight back: loads it with its points, turns their times into offsets from
// the first point, runs a clock on a 16 ms periodic timer at the chosen speed, and publishes the
// values of the point the clock has reached (no interpolation). Also keeps the follow-camera
// switch and the position of the screen's draggable data panel.
//
// The flight id comes from the route argument, which the page hands over with load().
class FlightPlaybackController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(QObject *mapController READ mapControllerObject CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY flightRecordChanged)
    Q_PROPERTY(double recordDistance READ recordDistance NOTIFY flightRecordChanged)
    Q_PROPERTY(double recordMaxAltitude READ recordMaxAltitude NOTIFY flightRecordChanged)
    Q_PROPERTY(double recordMaxSpeed READ recordMaxSpeed NOTIFY flightRecordChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(qint64 currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY playbackSpeedChanged)
    Q_PROPERTY(QList<double> playbackSpeeds READ playbackSpeeds CONSTANT)
    Q_PROPERTY(bool followAircraft READ followAircraft NOTIFY followAircraftChanged)
    Q_PROPERTY(bool isMapReady READ isMapReady NOTIFY isMapReadyChanged)
    // The whole track (the positions of all points, in order), set once after loading.
    Q_PROPERTY(QVariantList trackPoints READ trackPoints NOTIFY flightRecordChanged)
    Q_PROPERTY(int trackPointCount READ trackPointCount NOTIFY flightRecordChanged)
    Q_PROPERTY(QGeoCoordinate initialCenter READ initialCenter NOTIFY flightRecordChanged)
    Q_PROPERTY(QGeoCoordinate startPosition READ startPosition NOTIFY flightRecordChanged)
    Q_PROPERTY(QGeoCoordinate endPosition READ endPosition NOTIFY flightRecordChanged)
    Q_PROPERTY(QString totalTimeText READ formatTotalDuration NOTIFY timeTextsChanged)
    Q_PROPERTY(QString currentTimeText READ formatCurrentTime NOTIFY timeTextsChanged)
    // The current point's values: all announced together each time the point is taken.
    Q_PROPERTY(QGeoCoordinate currentPosition READ currentPosition NOTIFY currentChanged)
    Q_PROPERTY(double currentHeading READ currentHeading NOTIFY currentChanged)
    // The heading the aircraft marker turns to: north where the point has no heading.
    Q_PROPERTY(double markerHeading READ markerHeading NOTIFY currentChanged)
    Q_PROPERTY(double currentAltitude READ currentAltitude NOTIFY currentChanged)
    Q_PROPERTY(double currentRelativeAltitude READ currentRelativeAltitude NOTIFY currentChanged)
    Q_PROPERTY(double currentGroundSpeed READ currentGroundSpeed NOTIFY currentChanged)
    Q_PROPERTY(double currentAirSpeed READ currentAirSpeed NOTIFY currentChanged)
    Q_PROPERTY(double currentVerticalSpeed READ currentVerticalSpeed NOTIFY currentChanged)
    Q_PROPERTY(double currentPitch READ currentPitch NOTIFY currentChanged)
    Q_PROPERTY(double currentRoll READ currentRoll NOTIFY currentChanged)
    Q_PROPERTY(double currentBatteryVoltage READ currentBatteryVoltage NOTIFY currentChanged)
    Q_PROPERTY(double currentBatteryCurrent READ currentBatteryCurrent NOTIFY currentChanged)
    Q_PROPERTY(int currentBatteryRemaining READ currentBatteryRemaining NOTIFY currentChanged)
    Q_PROPERTY(int currentRssi READ currentRssi NOTIFY currentChanged)
    Q_PROPERTY(int currentLinkQuality READ currentLinkQuality NOTIFY currentChanged)
    Q_PROPERTY(int currentSatelliteCount READ currentSatelliteCount NOTIFY currentChanged)
    Q_PROPERTY(bool currentArmed READ currentArmed NOTIFY currentChanged)
    Q_PROPERTY(double currentDistanceFromHome READ currentDistanceFromHome NOTIFY currentChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    // Left edge of the data panel in logical pixels; the page reports its width.
    Q_PROPERTY(double panelPosition READ panelPosition NOTIFY panelPositionChanged)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY screenWidthChanged)

public:
    // Colour band of a value on the data panel.
    enum class Band { Good, Middle, Bad };
    Q_ENUM(Band)

    static constexpr int kTickMs = 16;
    static constexpr double kPanelWidth = 280;
    static constexpr double kHandleWidth = 20;
    static constexpr double kSnapZone = 160;
    static constexpr double kFlingSpeed = 200;
    static constexpr double kFlightZoom = 16;

    // service: the registered recorder when not given; closePage: the router's back by default.
    explicit FlightPlaybackController(FlightRecordService *service = nullptr, std::function<void()> closePage = {});
    ~FlightPlaybackController() override;
    void onStart();
    void onClose();

    // Loads the flight named by the route argument (a text id). Finishes when loading has ended.
    QFuture<void> loadArgument(const QVariant &argument);
    Q_INVOKABLE void load(const QVariant &argument) { loadArgument(argument); }
    // Takes a loaded flight (also what load() ends in).
    void setRecord(const std::optional<FlightRecord> &record);

    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void startPlayback();
    Q_INVOKABLE void pausePlayback();
    Q_INVOKABLE void seekTo(double fraction);
    Q_INVOKABLE void setPlaybackSpeed(double speed);
    Q_INVOKABLE void toggleFollowAircraft();
    Q_INVOKABLE void onMapReady();
    Q_INVOKABLE void updatePanelPosition(double dx);
    Q_INVOKABLE void snapPanel(double velocity);
    QString formatCurrentTime() const;
    QString formatTotalDuration() const;

    // The clock step of one timer tick (public for the benchmark).
    void updatePlayback();
    // Index of the last point whose offset is <= t (0 when none is): binary search from the
    // current point when t is not before it.
    int findIndexByTime(qint64 t) const;

    Q_INVOKABLE static Band linkQualityBand(int percent);
    // The recorded RSSI is a percentage: the same bands as the link quality.
    Q_INVOKABLE static Band rssiBand(int percent);
    Q_INVOKABLE static Band satelliteBand(int count);
    Q_INVOKABLE static Band batteryBand(int percent);
    Q_INVOKABLE static QString formatHeading(double degrees);
    // "12.3 m" with `decimals` digits and the unit as given; "--" for a quantity the point does
    // not have (stored as missing, read back as NaN).
    Q_INVOKABLE static QString formatQuantity(double value, int decimals, const QString &unit);

    sv::map::MapController *mapController() const { return m_mapController; }
    QObject *mapControllerObject() const;
    bool isLoading() const { return m_isLoading; }
    bool hasRecord() const { return m_record.has_value(); }
    const std::optional<FlightRecord> &flightRecord() const { return m_record; }
    double recordDistance() const { return m_record ? m_record->distance : 0.0; }
    double recordMaxAltitude() const { return m_record ? m_record->maxAltitude : 0.0; }
    double recordMaxSpeed() const { return m_record ? m_record->maxSpeed : 0.0; }
    bool isPlaying() const { return m_isPlaying; }
    qint64 currentTime() const { return m_currentTime; }
    double progress() const { return m_progress; }
    double playbackSpeed() const { return m_playbackSpeed; }
    QList<double> playbackSpeeds() const { return {0.5, 1.0, 2.0, 4.0, 8.0}; }
    bool followAircraft() const { return m_followAircraft; }
    bool isMapReady() const { return m_isMapReady; }
    QVariantList trackPoints() const { return m_trackPoints; }
    int trackPointCount() const { return static_cast<int>(m_trackPoints.size()); }
    QGeoCoordinate initialCenter() const { return m_initialCenter; }
    QGeoCoordinate startPosition() const { return m_startPosition; }
    QGeoCoordinate endPosition() const;
    qint64 length() const;
    int currentIndex() const { return m_currentIndex; }
    const FlightDataPoint *currentPoint() const;
    QGeoCoordinate currentPosition() const { return m_current.position; }
    double currentHeading() const { return m_current.heading; }
    double markerHeading() const;
    double currentAltitude() const { return m_current.altitude; }
    double currentRelativeAltitude() const { return m_current.relativeAltitude; }
    double currentGroundSpeed() const { return m_current.groundSpeed; }
    double currentAirSpeed() const { return m_current.airSpeed; }
    double currentVerticalSpeed() const { return m_current.verticalSpeed; }
    double currentPitch() const { return m_current.pitch; }
    double currentRoll() const { return m_current.roll; }
    double currentBatteryVoltage() const { return m_current.batteryVoltage; }
    double currentBatteryCurrent() const { return m_current.batteryCurrent; }
    int currentBatteryRemaining() const { return m_current.batteryRemaining; }
    int currentRssi() const { return m_current.rssi; }
    int currentLinkQuality() const { return m_current.linkQuality; }
    int currentSatelliteCount() const { return m_current.satelliteCount; }
    bool currentArmed() const { return m_current.armed; }
    double currentDistanceFromHome() const { return m_currentDistanceFromHome; }
    double panelPosition() const { return m_panelPosition; }
    double screenWidth() const { return m_screenWidth; }
    void setScreenWidth(double width);

signals:
    void isLoadingChanged();
    void flightRecordChanged();
    void isPlayingChanged();
    void currentTimeChanged();
    void progressChanged();
    void playbackSpeedChanged();
    void followAircraftChanged();
    void isMapReadyChanged();
    void timeTextsChanged();
    void currentChanged();
    void panelPositionChanged();
    void screenWidthChanged();

private:
    void setIsLoading(bool v);
    void setIsPlaying(bool v);
    void setCurrentTime(qint64 v);
    void setProgress(double v);
    void setPanelPosition(double v);
    void updateCurrentState(int index);
    void closeWithError(const QString &key);
    double panelRange() const { return m_screenWidth - kPanelWidth - kHandleWidth; }

    FlightRecordService *m_service;
    std::function<void()> m_closePage;
    sv::map::MapController *m_mapController;
    std::optional<FlightRecord> m_record;
    sv::Observable<bool> m_isLoading{true};
    sv::Observable<bool> m_isPlaying{false};
    sv::Observable<qint64> m_currentTime{0};
    sv::Observable<double> m_progress{0.0};
    double m_playbackSpeed = 1.0;
    bool m_followAircraft = false;
    bool m_isMapReady = false;
    QVariantList m_trackPoints;
    QGeoCoordinate m_initialCenter;
    QGeoCoordinate m_startPosition{0, 0};
    FlightDataPoint m_current;
    double m_currentDistanceFromHome = 0;
    sv::Observable<double> m_panelPosition{0.0};
    double m_screenWidth = 1280;
    std::vector<qint64> m_timeOffsets;
    int m_currentIndex = 0;
    qint64 m_lastUpdateTime = 0;
    sv::TimerHandle m_playbackTimer;
    bool m_closed = false;
};
