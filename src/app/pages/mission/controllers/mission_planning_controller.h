#pragma once

#include "models/waypoint/waypoint.h"
#include "pages/main/map/map_camera.h"
#include "pages/mission/controllers/waypoint_edit_controllers.h"

#include <reactive/observable.h>
#include <reactive/observable_list.h>
#include <reactive/observable_list_model.h>
#include <reactive/scheduler.h>

#include <QFuture>
#include <QGeoCoordinate>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class LocationStream;
class TelemetryService;
struct SavedSetEntry;

// The mission planner: the plan (flat items in flight order, every item's seq equal to its place),
// the map modes of the page (add, on-map edit, pin drag), the transfer to and from the vehicle and
// the saved waypoint sets. Items whose command has no kind here are kept exactly as they came
// (command, parameters, frame) through every operation.
class MissionPlanningController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(QObject *mapController READ mapController CONSTANT)
    Q_PROPERTY(QGeoCoordinate center READ center NOTIFY centerChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(QAbstractItemModel *waypointModel READ waypointModel CONSTANT)
    Q_PROPERTY(int waypointCount READ waypointCount NOTIFY waypointsChanged)
    Q_PROPERTY(bool hasRtl READ hasRtl NOTIFY waypointsChanged)
    Q_PROPERTY(QString totalDistanceText READ totalDistanceText NOTIFY waypointsChanged)
    // Map layers of the plan, from placed items only (Waypoint::isPlaced): the route through every
    // such item but RTL, loiter circles
    // ({center, radius}) and the landing approach lines ({path, width}).
    Q_PROPERTY(QVariantList routePath READ routePath NOTIFY waypointsChanged)
    Q_PROPERTY(QVariantList loiterCircles READ loiterCircles NOTIFY waypointsChanged)
    Q_PROPERTY(QVariantList approachLines READ approachLines NOTIFY approachLinesChanged)
    Q_PROPERTY(bool isAddingMode READ isAddingMode NOTIFY isAddingModeChanged)
    Q_PROPERTY(bool isVectorMap READ isVectorMap NOTIFY isVectorMapChanged)
    Q_PROPERTY(bool hasCurrentLocation READ hasCurrentLocation NOTIFY currentLocationChanged)
    Q_PROPERTY(QGeoCoordinate currentLocation READ currentLocationOrInvalid NOTIFY currentLocationChanged)
    Q_PROPERTY(bool isEditingWaypoint READ isEditingWaypoint NOTIFY editingChanged)
    Q_PROPERTY(int editingWaypointIndex READ editingWaypointIndex NOTIFY editingChanged)
    Q_PROPERTY(bool isDraggingWaypoint READ isDraggingWaypoint NOTIFY draggingChanged)
    Q_PROPERTY(int draggingWaypointIndex READ draggingWaypointIndex NOTIFY draggingChanged)
    // The kind dialog of an add-mode tap, and the busy card of a transfer ("" when none).
    Q_PROPERTY(bool kindDialogOpen READ kindDialogOpen NOTIFY kindDialogOpenChanged)
    Q_PROPERTY(QString busyText READ busyText NOTIFY busyTextChanged)
    Q_PROPERTY(QVariantList waypointTypes READ waypointTypes CONSTANT)
    Q_PROPERTY(WaypointEditor *editor READ editor CONSTANT)
    Q_PROPERTY(TelemetryService *telemetry READ telemetry CONSTANT)

public:
    static constexpr double kInitialZoom = 16;
    static constexpr double kEditZoom = 18;
    // Pixels kept free around a framed mission (room for the pins and their labels).
    static constexpr double kFrameMargin = 60;
    static constexpr double kNewItemAltitude = 120;
    static constexpr int kRtlCommand = 20;
    // How long a download may take before the planner gives up waiting (list and item requests
    // are each asked again up to 5 times, 1.5 s apart, by the transfer itself).
    static constexpr int kDownloadTimeoutMs = 30000;

    struct Environment {
        TelemetryService *telemetry = nullptr;
        DatabaseService *database = nullptr;
        std::function<std::unique_ptr<MapCamera>()> createCamera;
        std::function<std::unique_ptr<LocationStream>()> openLocation;
        // "granted" or "denied"; the desktop has no permission question and grants.
        std::function<QString()> checkPermission;
        std::function<QString()> requestPermission;
    };

    MissionPlanningController() : MissionPlanningController(Environment()) {}
    explicit MissionPlanningController(Environment environment, QObject *parent = nullptr);
    ~MissionPlanningController() override;

    // Starts the device location and the map-move watch.
    void onStart();
    void onClose();

    QObject *mapController() const;
    MapCamera *camera() const { return m_camera.get(); }
    QGeoCoordinate center() const { return m_center; }
    double zoom() const { return m_zoom; }
    const sv::ObservableList<Waypoint> &waypoints() const { return m_waypoints; }
    QAbstractItemModel *waypointModel() const { return m_model; }
    int waypointCount() const { return m_waypoints.size(); }
    bool hasRtl() const;
    QString totalDistanceText() const;
    QVariantList routePath() const;
    QVariantList loiterCircles() const;
    QVariantList approachLines() const;
    bool isAddingMode() const { return m_isAddingMode; }
    bool isVectorMap() const { return m_isVectorMap; }
    bool hasCurrentLocation() const { return m_currentLocation.has_value(); }
    const std::optional<QGeoCoordinate> &currentLocation() const { return m_currentLocation; }
    QGeoCoordinate currentLocationOrInvalid() const { return m_currentLocation.value_or(QGeoCoordinate()); }
    bool isEditingWaypoint() const { return m_isEditingWaypoint; }
    int editingWaypointIndex() const { return m_editingWaypointIndex; }
    bool isDraggingWaypoint() const { return m_isDraggingWaypoint; }
    int draggingWaypointIndex() const { return m_draggingWaypointIndex; }
    bool kindDialogOpen() const { return m_pendingPoint.has_value() && m_kindDialogOpen; }
    QString busyText() const { return m_busyText; }
    QVariantList waypointTypes() const { return m_waypointTypes; }
    WaypointEditor *editor() { return &m_editor; }
    TelemetryService *telemetry() const { return m_telemetry; }

    // The add button: refused while an RTL item ends the plan.
    Q_INVOKABLE void pressAddButton();
    Q_INVOKABLE void toggleAddingMode();
    Q_INVOKABLE void toggleMapType();
    Q_INVOKABLE void moveToCurrentPosition();
    // The map's tap (the map tells it only once no second click followed: a double click zooms
    // and adds nothing). In add mode it asks for the new item's kind.
    Q_INVOKABLE void onMapTap(const QGeoCoordinate &point);
    // The kind dialog's choice and its dismissal.
    Q_INVOKABLE void chooseKind(int command);
    Q_INVOKABLE void dismissKindDialog();
    void addWaypoint(const QGeoCoordinate &point, int command);
    Q_INVOKABLE void focusWaypoint(int index);
    Q_INVOKABLE void confirmWaypointEdit();
    Q_INVOKABLE void cancelWaypointEdit();
    void updateEditingWaypointPosition();
    Q_INVOKABLE void startDraggingWaypoint(int index);
    Q_INVOKABLE void updateDraggingWaypoint(double dx, double dy, int index);
    Q_INVOKABLE void endDraggingWaypoint();
    Q_INVOKABLE void removeWaypoint(int index);
    Q_INVOKABLE void editWaypoint(int index);
    Q_INVOKABLE void uploadMission();
    Q_INVOKABLE void downloadMission();

    // Saved sets. The view asks for the list (answered by savedSetsLoaded) and starts the rest.
    QFuture<QList<SavedSetEntry>> loadSavedWaypointsList();
    Q_INVOKABLE void requestSavedSets();
    QFuture<void> loadWaypoints(const QString &id);
    QFuture<void> saveWaypoints(const QString &name);
    QFuture<void> deleteSavedWaypoints(const QString &id);
    Q_INVOKABLE void startLoad(const QString &id) { loadWaypoints(id); }
    Q_INVOKABLE void startSave(const QString &name) { saveWaypoints(name); }
    Q_INVOKABLE void startDelete(const QString &id) { deleteSavedWaypoints(id); }

    // The upload list: a home item at seq 0, then the plan numbered from 1.
    std::vector<Waypoint> buildUploadList() const;

signals:
    void centerChanged();
    void zoomChanged();
    void waypointsChanged();
    void approachLinesChanged();
    void isAddingModeChanged();
    void isVectorMapChanged();
    void currentLocationChanged();
    void editingChanged();
    void draggingChanged();
    void kindDialogOpenChanged();
    void busyTextChanged();
    // The answer of requestSavedSets: SavedSetEntry values, newest first.
    void savedSetsLoaded(const QVariantList &sets);

private:
    void initLocation();
    void onLocation(const QGeoCoordinate &point);
    void renumber();
    void setCenter(const QGeoCoordinate &c);
    void setZoom(double z);
    void moveCamera(const QGeoCoordinate &c, double zoom);
    // Moves the camera so the whole mission is in view.
    void frameMission();
    void setAddingMode(bool on);
    void setEditing(bool on, int index);
    void setDragging(bool on, int index);
    void setBusy(const QString &text);
    void finishDownload(bool timedOut);
    bool inList(int index) const { return index >= 0 && index < m_waypoints.size(); }

    Environment m_env;
    TelemetryService *m_telemetry = nullptr;
    DatabaseService *m_database = nullptr;
    std::unique_ptr<MapCamera> m_camera;
    std::unique_ptr<LocationStream> m_location;
    WaypointEditor m_editor;

    QGeoCoordinate m_center{39.9042, 116.4074};
    double m_zoom = kInitialZoom;
    sv::ObservableList<Waypoint> m_waypoints;
    sv::ObservableListModel<Waypoint> *m_model;
    bool m_isAddingMode = false;
    bool m_isVectorMap = false;
    bool m_hasCenteredOnDevice = false;
    std::optional<QGeoCoordinate> m_currentLocation;
    bool m_isEditingWaypoint = false;
    int m_editingWaypointIndex = -1;
    bool m_isDraggingWaypoint = false;
    int m_draggingWaypointIndex = -1;
    bool m_kindDialogOpen = false;
    std::optional<QGeoCoordinate> m_pendingPoint;
    QString m_busyText;
    QVariantList m_waypointTypes;
    // The home altitude (m above sea level) the last download reported: items it brought above
    // sea level are stored above home with it.
    std::optional<double> m_downloadHomeAltitude;
    bool m_downloading = false;
    QMetaObject::Connection m_downloadWatch;
    sv::TimerHandle m_downloadTimer;
    bool m_closed = false;
};
