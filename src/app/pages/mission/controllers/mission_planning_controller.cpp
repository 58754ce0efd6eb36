/*
 * Holds the mission planner's list of waypoints and changes it through map taps, on-map edits,
 * drags, the item editor, vehicle transfers and saved sets. Edits go through the observable
 * m_waypoints, whose notifier makes the page read the derived texts and shapes again. An item's
 * seq is meant to equal its list index, which renumber() restores after items are added, removed
 * or loaded. Slow work ends in continuations; those that act on a list index first check that the
 * same item is still there. The busy text doubles as the lock that lets one transfer run at a
 * time.
 */
#include "mission_planning_controller.h"

#include "models/saved_sets.h"
#include "models/waypoint/waypoint_adapter.h"
#include "models/waypoint/waypoint_factory.h"
#include "pages/main/map/map_component_camera.h"
#include "pages/mission/controllers/mission_geometry.h"
#include "services/database/database_service.h"
#include "services/telemetry/protocol/protocol_adapter.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/location_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/service_registry.h>

#include <QDateTime>
#include <QVariantMap>

#include <algorithm>

namespace {

QString trKey(const char *key) { return AppTranslations::tr(QLatin1String(key)); }

// The placeholder is an argument because the texts differ: transfer messages hold {error},
// database messages @error.
QString withError(const char *key, const char *placeholder, const QString &error) {
    return trKey(key).replace(QLatin1String(placeholder), error);
}

// The kinds a new item may have, in the order the kind dialog lists them.
struct KindEntry {
    int command;
    const char *name;
    const char *icon;
};
// The table has two uses: the constructor builds the kind dialog's entries from it, and
// isModelled() decides by it what the editor may open. A row added here is therefore also offered
// for new items, and addWaypoint() dereferences whatever the factory returns for its command.
constexpr KindEntry kKinds[] = {
    {16, "mission.waypoint.type.normal", "place"},
    {19, "mission.waypoint.type.loiter", "rotate_right"},
    {31, "mission.waypoint.type.loiter_to_alt", "height"},
    {21, "mission.waypoint.type.land", "flight_land"},
    {20, "mission.waypoint.type.rtl", "home"},
    {84, "mission.waypoint.type.vtol_takeoff", "flight_takeoff"},
    {85, "mission.waypoint.type.vtol_land", "flight_land"},
};

bool isModelled(int command) {
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [command](const KindEntry &k) { return k.command == command; });
}

} // namespace

// Parts given in the environment win; gaps are filled from the service registry or with defaults.
// Telemetry and database are optional even after that, so the methods test the pointers before
// they use them.
MissionPlanningController::MissionPlanningController(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)), m_editor(this),
      m_model(new sv::ObservableListModel<Waypoint>(m_waypoints, this)) {
    auto &registry = sv::ServiceRegistry::instance();
    m_telemetry = m_env.telemetry ? m_env.telemetry : registry.find<TelemetryService>();
    m_database = m_env.database ? m_env.database : registry.find<DatabaseService>();
    if (!m_env.createCamera)
        m_env.createCamera = [] { return std::make_unique<MapComponentCamera>(); };
    if (!m_env.openLocation)
        m_env.openLocation = [] { return LocationUtil::getLocationStream(); };
    // Without an injected check the permission counts as granted, and initLocation() goes straight
    // on to open the stream.
    if (!m_env.checkPermission)
        m_env.checkPermission = [] { return QStringLiteral("granted"); };
    if (!m_env.requestPermission)
        m_env.requestPermission = [] { return QStringLiteral("granted"); };
    for (const KindEntry &k : kKinds)
        m_waypointTypes.append(QVariantMap{{QStringLiteral("type"), k.command},
                                           {QStringLiteral("name"), trKey(k.name)},
                                           {QStringLiteral("icon"), QLatin1String(k.icon)}});
    // A camera that cannot be created is only logged. m_camera then stays null, and the code that
    // uses it tests for that, while m_center and m_zoom still carry the wanted view.
    try {
        m_camera = m_env.createCamera();
    } catch (const std::exception &e) {
        LogUtil::d(QString::fromUtf8(e.what()));
    }
    // Approach lines have a signal of their own because they depend on the heading as well as on
    // the list; the hook below emits it without any list change.
    connect(m_waypoints.notifier(), &sv::ObservableListSignals::changed, this, [this] {
        emit waypointsChanged();
        emit approachLinesChanged();
    });
    if (m_telemetry)
        connect(&m_telemetry->telemetryData(), &TelemetryData::headingChanged, this, [this] {
            // The approach lines turn with the aircraft; without a landing item nothing changes.
            if (std::any_of(m_waypoints.begin(), m_waypoints.end(), [](const Waypoint &w) { return w.command == 21; }))
                emit approachLinesChanged();
        });
}

MissionPlanningController::~MissionPlanningController() { onClose(); }

void MissionPlanningController::onStart() {
    if (m_camera) {
        // During an on-map edit the user pans the map and the item follows its centre, so each
        // camera move is passed on to the edited waypoint.
        connect(m_camera.get(), &MapCamera::moved, this, [this](MapCamera::Cause, const QGeoCoordinate &, double) {
            if (m_isEditingWaypoint)
                updateEditingWaypointPosition();
        });
    }
    initLocation();
}

void MissionPlanningController::onClose() {
    // The destructor calls this too, so the flag turns a second run into a no-op.
    if (m_closed)
        return;
    m_closed = true;
    // With timer and watch gone, neither a late mission nor the timeout can reach finishDownload()
    // after closing.
    m_downloadTimer.cancel();
    disconnect(m_downloadWatch);
    m_location.reset();
    m_editor.back();
}

QObject *MissionPlanningController::mapController() const { return m_camera ? m_camera->controller() : nullptr; }

// ---- device location ----

void MissionPlanningController::initLocation() {
    try {
        // The request is made only when the check says "denied". Any other answer, from the check
        // or from the request, goes on to open the stream.
        if (m_env.checkPermission() == QLatin1String("denied") &&
            m_env.requestPermission() == QLatin1String("denied")) {
            // A refusal is not a success: the page works on without the device's position.
            UiUtil::showWarningSnackBar(trKey("mission.location.permission.message"));
            return;
        }
        m_location = m_env.openLocation();
    } catch (const std::exception &e) {
        LogUtil::d(QString::fromUtf8(e.what()));
        UiUtil::showErrorSnackBar(trKey("mission.location.invalid"));
        return;
    }
    // No stream means no device position, and here that passes without a message.
    if (!m_location)
        return;
    connect(m_location.get(), &LocationStream::position, this,
            [this](double latitude, double longitude) { onLocation(QGeoCoordinate(latitude, longitude)); });
    connect(m_location.get(), &LocationStream::error, this, [this](const QString &text) {
        LogUtil::d(text);
        // Once a position is known, a later error is only logged, since the last position can
        // still be used by moveToCurrentPosition().
        if (!m_currentLocation)
            UiUtil::showErrorSnackBar(trKey("mission.location.invalid"));
    });
}

void MissionPlanningController::onLocation(const QGeoCoordinate &point) {
    m_currentLocation = point;
    emit currentLocationChanged();
    // Only the first position moves the camera. Later ones update the marker value but must not
    // pull the map away from where the user has panned.
    if (!m_hasCenteredOnDevice) {
        m_hasCenteredOnDevice = true;
        moveCamera(point, kInitialZoom);
    }
}

void MissionPlanningController::moveToCurrentPosition() {
    if (!m_currentLocation) {
        UiUtil::showErrorSnackBar(trKey("mission.location.invalid"));
        return;
    }
    moveCamera(*m_currentLocation, kInitialZoom);
}

// The target is stored before the camera is told, so centre and zoom are right without a camera
// too; updateDraggingWaypoint() falls back on m_zoom in that case.
void MissionPlanningController::moveCamera(const QGeoCoordinate &c, double zoom) {
    setCenter(c);
    setZoom(zoom);
    if (m_camera)
        m_camera->flyTo(c, zoom);
}

void MissionPlanningController::frameMission() {
    // Before the map is laid out its size is unknown: a modest window's size stands in.
    QSizeF viewport = m_camera ? m_camera->viewport() : QSizeF();
    if (viewport.isEmpty())
        viewport = QSizeF(800, 600);
    // kEditZoom is the upper limit, so a mission with one placed item is shown at just that zoom.
    // When nothing can be framed, for example with RTL items only, the view stays as it is.
    if (const auto f = mission_geometry::framing(m_waypoints.items(), viewport, kFrameMargin, kEditZoom))
        moveCamera(f->center, f->zoom);
}

void MissionPlanningController::setCenter(const QGeoCoordinate &c) {
    if (m_center == c)
        return;
    m_center = c;
    emit centerChanged();
}

void MissionPlanningController::setZoom(double z) {
    if (m_zoom == z)
        return;
    m_zoom = z;
    emit zoomChanged();
}

// ---- modes ----

bool MissionPlanningController::hasRtl() const {
    // Once this is true, the add button and map taps refuse further items.
    return std::any_of(m_waypoints.begin(), m_waypoints.end(),
                       [](const Waypoint &w) { return w.command == kRtlCommand; });
}

void MissionPlanningController::setAddingMode(bool on) {
    if (m_isAddingMode == on)
        return;
    m_isAddingMode = on;
    emit isAddingModeChanged();
}

void MissionPlanningController::pressAddButton() {
    if (hasRtl()) {
        UiUtil::showErrorSnackBar(trKey("mission.land.waypoint.error"));
        return;
    }
    toggleAddingMode();
}

void MissionPlanningController::toggleAddingMode() { setAddingMode(!m_isAddingMode); }

void MissionPlanningController::toggleMapType() {
    m_isVectorMap = !m_isVectorMap;
    emit isVectorMapChanged();
}

void MissionPlanningController::onMapTap(const QGeoCoordinate &point) {
    // Taps are ignored while the kind dialog is open, so the pending point stays the one the user
    // is choosing a kind for.
    if (!m_isAddingMode || m_kindDialogOpen)
        return;
    m_pendingPoint = point;
    // The add button has tested this already, but adding an RTL item leaves the adding mode on.
    // The next tap then ends up here, is refused and switches the mode off.
    if (hasRtl()) {
        m_pendingPoint.reset();
        UiUtil::showErrorSnackBar(trKey("mission.land.waypoint.error"));
        setAddingMode(false);
        return;
    }
    m_kindDialogOpen = true;
    emit kindDialogOpenChanged();
}

void MissionPlanningController::chooseKind(int command) {
    if (!m_kindDialogOpen || !m_pendingPoint)
        return;
    // Copied first, because dismissKindDialog() clears the pending point before addWaypoint()
    // needs it.
    const QGeoCoordinate point = *m_pendingPoint;
    dismissKindDialog();
    addWaypoint(point, command);
}

void MissionPlanningController::dismissKindDialog() {
    m_pendingPoint.reset();
    if (m_kindDialogOpen) {
        m_kindDialogOpen = false;
        emit kindDialogOpenChanged();
    }
}

void MissionPlanningController::addWaypoint(const QGeoCoordinate &point, int command) {
    // The size before appending is the new item's index: with three items in the plan, the fourth
    // gets seq 3.
    const WaypointHeader header{.seq = m_waypoints.size(),
                                .position = point,
                                .altitude = kNewItemAltitude,
                                .current = false,
                                .autocontinue = false,
                                .frame = Waypoint::kFrameRelativeAlt};
    // The factory builds an item of the chosen kind, and the adapter turns it into the flat
    // Waypoint that the list, the database and the transfer share.
    m_waypoints.append(WaypointAdapter::toLegacyWaypoint(*WaypointFactory::createWaypoint(command, header)));
    if (command == kRtlCommand)
        UiUtil::showSuccessSnackBar(trKey("mission.land.waypoint.added"));
    renumber();
}

void MissionPlanningController::renumber() {
    // Only items with a wrong seq are replaced, so the others cause no change signal. Removing the
    // second of seq 0, 1, 2, 3 leaves 0, 2, 3, and the last two become 1 and 2.
    for (int i = 0; i < m_waypoints.size(); ++i)
        if (m_waypoints.at(i).seq != i)
            m_waypoints.replaceAt(i, m_waypoints.at(i).copyWith(i));
}

// ---- on-map edit and drag ----

void MissionPlanningController::setEditing(bool on, int index) {
    // Mode and index change together, with -1 for no item, so one signal covers both and a
    // repeated call emits nothing.
    if (m_isEditingWaypoint == on && m_editingWaypointIndex == index)
        return;
    m_isEditingWaypoint = on;
    m_editingWaypointIndex = index;
    emit editingChanged();
}

void MissionPlanningController::focusWaypoint(int index) {
    // RTL and items off the map (no position or a bad one) have no place to edit on the map.
    if (!inList(index) || m_waypoints.at(index).command == kRtlCommand || !m_waypoints.at(index).isPlaced())
        return;
    moveCamera(m_waypoints.at(index).position, kEditZoom);
    setEditing(true, index);
    UiUtil::showInfoSnackBar(trKey("mission.edit.message"));
}

void MissionPlanningController::updateEditingWaypointPosition() {
    if (!m_isEditingWaypoint || !inList(m_editingWaypointIndex) || !m_camera)
        return;
    const Waypoint &w = m_waypoints.at(m_editingWaypointIndex);
    const QGeoCoordinate c = m_camera->center();
    // A camera may not have a usable centre yet; writing that would take the item off the map.
    if (!c.isValid())
        return;
    // The new position goes straight into the list rather than into a draft, so route and distance
    // follow while the user pans. copyWith() builds the new item from the old one before the slot
    // is overwritten.
    m_waypoints.replaceAt(m_editingWaypointIndex, w.copyWith(std::nullopt, c, false, false));
}

void MissionPlanningController::confirmWaypointEdit() {
    if (!m_isEditingWaypoint)
        return;
    setEditing(false, -1);
    UiUtil::showSuccessSnackBar(trKey("mission.edit.updated"));
}

void MissionPlanningController::cancelWaypointEdit() { setEditing(false, -1); }

void MissionPlanningController::setDragging(bool on, int index) {
    m_isDraggingWaypoint = on;
    m_draggingWaypointIndex = index;
    emit draggingChanged();
}

void MissionPlanningController::startDraggingWaypoint(int index) {
    if (inList(index))
        setDragging(true, index);
}

void MissionPlanningController::updateDraggingWaypoint(double dx, double dy, int index) {
    if (!m_isDraggingWaypoint || index != m_draggingWaypointIndex || !inList(index))
        return;
    // The shift is applied to the item's present position, which the previous call has already
    // changed. Callers must therefore pass the step since the last call, not the whole way since
    // the start: steps of 10 and 5 pixels move the pin by 15.
    const Waypoint &w = m_waypoints.at(index);
    const double zoom = m_camera ? m_camera->zoom() : m_zoom;
    m_waypoints.replaceAt(index, w.copyWith(std::nullopt, mission_geometry::dragged(w.position, dx, dy, zoom)));
}

void MissionPlanningController::endDraggingWaypoint() {
    if (!m_isDraggingWaypoint)
        return;
    // The list may have become shorter during the drag. The drag is then still ended, but no move
    // is reported.
    if (inList(m_draggingWaypointIndex))
        UiUtil::showSuccessSnackBar(trKey("mission.waypoint.moved"));
    setDragging(false, -1);
}

// ---- delete and edit ----

void MissionPlanningController::removeWaypoint(int index) {
    if (!inList(index))
        return;
    // A copy, not a reference: the answer comes later, and the copy shows whether the row still
    // holds the item the user was asked about.
    const Waypoint target = m_waypoints.at(index);
    whenFinished(UiUtil::showConfirmDialog(trKey("mission.delete.confirm"), trKey("mission.delete.message"),
                                           trKey("cancel"), trKey("delete")),
                 this, [this, index, target](QFuture<bool> f) {
                     // A question that ended without an answer counts as a no. The count is tested
                     // first because result() needs a result to return.
                     if (!f.isValid() || f.resultCount() == 0 || !f.result())
                         return;
                     // The list may have changed while the question was open.
                     if (!inList(index) || m_waypoints.at(index) != target)
                         return;
                     // Ends an edit of this row or of a later one, whose index would point at
                     // another item after the removal. With row 3 being edited, removing row 1
                     // ends the edit; removing row 5 leaves it running.
                     if (m_editingWaypointIndex >= index)
                         setEditing(false, -1);
                     m_waypoints.removeAt(index);
                     renumber();
                 });
}

void MissionPlanningController::editWaypoint(int index) {
    if (!inList(index))
        return;
    // Kept by value for the same comparison as in removeWaypoint(): a download or a loaded set can
    // replace the plan while the editor is open.
    const Waypoint original = m_waypoints.at(index);
    if (!isModelled(original.command)) {
        // The editor knows only the seven kinds; this item goes up exactly as it came.
        UiUtil::showWarningSnackBar(trKey("mission.waypoint.edit.unsupported"));
        return;
    }
    whenFinished(m_editor.openEditor(WaypointAdapter::fromLegacyWaypoint(original)), this,
                 [this, index, original](QFuture<std::optional<WaypointPtr>> f) {
                     // No result, or an empty optional, leaves the item unchanged.
                     if (f.resultCount() == 0 || !f.result())
                         return;
                     if (!inList(index) || m_waypoints.at(index) != original)
                         return;
                     // The first star opens the optional, the second the pointer to the edited
                     // item.
                     m_waypoints.replaceAt(index, WaypointAdapter::toLegacyWaypoint(**f.result()));
                     UiUtil::showSuccessSnackBar(trKey("mission.waypoint.updated"));
                 });
}

// ---- transfer ----

void MissionPlanningController::setBusy(const QString &text) {
    // An empty text means idle. Both transfers refuse to start unless it is empty, so each path
    // out of a transfer has to clear it.
    if (m_busyText == text)
        return;
    m_busyText = text;
    emit busyTextChanged();
}

std::vector<Waypoint> MissionPlanningController::buildUploadList() const {
    std::vector<Waypoint> list;
    // Needs a telemetry service; uploadMission() has checked for one before it calls this.
    const TelemetryData &data = m_telemetry->telemetryData();
    // Place 0 of the uploaded list belongs to home, so the plan's items move up by one: index 0
    // goes out as seq 1. finishDownload() undoes this by dropping the first item.
    const WaypointHeader homeHeader{.seq = 0,
                                    .position = data.homePosition(),
                                    .altitude = data.homeAltitude(),
                                    .current = true,
                                    .autocontinue = true,
                                    .frame = Waypoint::kFrameGlobal};
    // Home goes up as 16, the plain waypoint of kKinds, while the vehicle is armed, and otherwise
    // as 22, a command the kind dialog does not offer.
    list.push_back(
        WaypointAdapter::toLegacyWaypoint(*WaypointFactory::createWaypoint(data.armed() ? 16 : 22, homeHeader)));
    // Every item goes up as planned: its command, parameters and altitude reference unchanged.
    for (int i = 0; i < m_waypoints.size(); ++i)
        list.push_back(m_waypoints.at(i).copyWith(i + 1, std::nullopt, false, true));
    return list;
}

void MissionPlanningController::uploadMission() {
    if (m_waypoints.isEmpty()) {
        UiUtil::showWarningSnackBar(trKey("mission.upload.no_waypoints"));
        return;
    }
    if (!m_busyText.isEmpty() || !m_telemetry)
        return;
    setBusy(trKey("mission.upload.loading"));
    QFuture<bool> result;
    // An upload can fail in two ways: by an exception thrown at once, caught here, or later
    // through the future. Both ways clear the busy text, as no further transfer could start
    // otherwise.
    try {
        result = m_telemetry->uploadMission(buildUploadList());
    } catch (const std::exception &e) {
        setBusy({});
        UiUtil::showErrorSnackBar(withError("mission.upload.error", "{error}", QString::fromUtf8(e.what())));
        return;
    }
    whenFinished(result, this, [this](QFuture<bool> f) {
        setBusy({});
        // The failure is looked at before result(), which would throw it again outside any
        // handler.
        if (const std::exception_ptr failure = futureException(f)) {
            // Rethrown to sort it by type: a MissionTransferError brings a complete message of its
            // own, while other exceptions are set into the general error text.
            try {
                std::rethrow_exception(failure);
            } catch (const MissionTransferError &e) {
                UiUtil::showErrorSnackBar(e.message()); // says why, in words
            } catch (const std::exception &e) {
                UiUtil::showErrorSnackBar(withError("mission.upload.error", "{error}", QString::fromUtf8(e.what())));
            } catch (...) {
                UiUtil::showErrorSnackBar(trKey("mission.upload.failed"));
            }
            return;
        }
        // A future that ended without a result, such as a cancelled one, is reported as failed
        // too.
        if (f.resultCount() > 0 && f.result())
            UiUtil::showSuccessSnackBar(trKey("mission.upload.success"));
        else
            UiUtil::showErrorSnackBar(trKey("mission.upload.failed"));
    });
}

void MissionPlanningController::downloadMission() {
    if (!m_busyText.isEmpty() || !m_telemetry)
        return;
    setBusy(trKey("mission.download.loading"));
    // Set before anything that can call finishDownload(), which returns at once without it.
    m_downloading = true;
    const bool canDownload = m_telemetry->supports(VehicleOperation::MissionDownload);
    // Watch and timer are in place before the request goes out, so a mission that arrives while
    // requestWaypoints() is still running is not missed.
    if (canDownload) {
        // The transfer replaces the record's mission once its last item arrived.
        m_downloadWatch = connect(&m_telemetry->telemetryData(), &TelemetryData::waypointsChanged, this,
                                  [this] { finishDownload(false); });
        m_downloadTimer =
            sv::Scheduler::current().singleShot(kDownloadTimeoutMs, this, [this] { finishDownload(true); });
    }
    try {
        m_telemetry->requestWaypoints();
    } catch (const std::exception &e) {
        // Undoes what was set up above; a timer left running would later report a timeout for a
        // request that had already failed.
        m_downloading = false;
        disconnect(m_downloadWatch);
        m_downloadTimer.cancel();
        setBusy({});
        UiUtil::showErrorSnackBar(withError("mission.download.error", "{error}", QString::fromUtf8(e.what())));
        return;
    }
    if (!canDownload)
        finishDownload(false); // no transfer to wait for: the record holds what it holds
}

void MissionPlanningController::finishDownload(bool timedOut) {
    // The mission's arrival, the timeout and the path without a transfer all end here. The first
    // one clears the flag, and a second one finds it cleared and does nothing.
    if (!m_downloading)
        return;
    m_downloading = false;
    disconnect(m_downloadWatch);
    m_downloadTimer.cancel();
    setBusy({});
    if (timedOut) {
        UiUtil::showWarningSnackBar(trKey("mission.download.timeout"));
        return;
    }
    const std::vector<Waypoint> &mission = m_telemetry->telemetryData().waypoints().items();
    if (mission.empty()) {
        UiUtil::showWarningSnackBar(trKey("mission.download.no_waypoints"));
        return;
    }
    // Placed after the early returns: a timeout or an empty record leaves both the plan and a
    // running edit alone. From here on the list is replaced, and the old index would mean another
    // item.
    setEditing(false, -1);
    // The first item is home, so a mission of one item has nothing planned. Unlike an empty
    // record, this is an answer about the vehicle's mission, and the plan is cleared to match.
    if (mission.size() == 1) {
        m_waypoints.clear();
        UiUtil::showWarningSnackBar(trKey("mission.download.no_waypoints"));
        return;
    }
    // Read while home is still in the list, and kept because saveWaypoints() hands it to the
    // database along with the items.
    m_downloadHomeAltitude = missionHomeAltitude(mission);
    // Home and four items become a plan of four; renumber() then sets their seq to 0 to 3.
    m_waypoints.assign(std::vector<Waypoint>(mission.begin() + 1, mission.end()));
    renumber();
    frameMission();
    // Items whose position is not a valid one are kept, marked in the list, and named here.
    QStringList bad;
    // The message counts from 1, so the item at index 0 is named as 1.
    for (int i = 0; i < m_waypoints.size(); ++i)
        if (m_waypoints.at(i).hasBadPosition())
            bad << QString::number(i + 1);
    if (!bad.isEmpty()) {
        UiUtil::showWarningSnackBar(
            AppTranslations::trParams(QStringLiteral("mission.download.bad_positions"),
                                      {{QStringLiteral("items"), bad.join(QStringLiteral(", "))}}));
        return;
    }
    UiUtil::showSuccessSnackBar(trKey("mission.download.success"));
}

// ---- saved sets ----

QFuture<QList<SavedSetEntry>> MissionPlanningController::loadSavedWaypointsList() {
    Completer<QList<SavedSetEntry>> done;
    // A missing database and a failed query both complete with an empty list, the latter after an
    // error message. That is why requestSavedSets() can read the result without a test for
    // failure.
    if (!m_database) {
        done.complete(QList<SavedSetEntry>());
        return done.future();
    }
    whenFinished(m_database->getSavedWaypointSets(), this, [done](QFuture<QList<SavedSetEntry>> f) mutable {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            UiUtil::showErrorSnackBar(withError("mission.waypoint.load.error", "@error", error));
            done.complete(QList<SavedSetEntry>());
            return;
        }
        done.complete(f.result());
    });
    return done.future();
}

void MissionPlanningController::requestSavedSets() {
    whenFinished(loadSavedWaypointsList(), this, [this](QFuture<QList<SavedSetEntry>> f) {
        QVariantList sets;
        for (const SavedSetEntry &e : f.result())
            sets.append(QVariant::fromValue(e));
        emit savedSetsLoaded(sets);
    });
}

QFuture<void> MissionPlanningController::loadWaypoints(const QString &id) {
    // The future completes on each path, after a failure as well. It tells the caller that the
    // work is over, not that it succeeded; the outcome is shown to the user here.
    Completer<void> done;
    if (!m_database) {
        done.complete();
        return done.future();
    }
    whenFinished(m_database->loadWaypointSet(id), this, [this, done](QFuture<QList<SavedWaypointItem>> f) mutable {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            UiUtil::showErrorSnackBar(withError("mission.waypoint.load.error", "@error", error));
            done.complete();
            return;
        }
        const QList<SavedWaypointItem> rows = f.result();
        if (rows.isEmpty()) {
            UiUtil::showWarningSnackBar(trKey("mission.waypoint.load.empty"));
            done.complete();
            return;
        }
        // The rows are converted into a separate list first. A failed or empty load has returned
        // by now, so the current plan is given up only when there is something to put in its
        // place.
        std::vector<Waypoint> items;
        items.reserve(static_cast<size_t>(rows.size()));
        for (const SavedWaypointItem &row : rows)
            items.push_back(row.toWaypoint());
        setEditing(false, -1);
        m_downloadHomeAltitude.reset(); // a set holds altitudes above home only
        m_waypoints.assign(std::move(items));
        renumber();
        frameMission();
        UiUtil::showSuccessSnackBar(trKey("mission.waypoint.load.success"));
        done.complete();
    });
    return done.future();
}

QFuture<void> MissionPlanningController::saveWaypoints(const QString &name) {
    Completer<void> done;
    if (m_waypoints.isEmpty()) {
        UiUtil::showErrorSnackBar(trKey("mission.waypoint.save.empty"));
        done.complete();
        return done.future();
    }
    if (!m_database) {
        done.complete();
        return done.future();
    }
    // A snapshot: the name check takes time, and what gets stored is the plan as it was when
    // saving was asked for, whatever is edited meanwhile.
    const QList<Waypoint> items(m_waypoints.begin(), m_waypoints.end());
    whenFinished(m_database->isWaypointSetNameExists(name), this, [this, done, name, items](QFuture<bool> f) mutable {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            UiUtil::showErrorSnackBar(withError("mission.waypoint.save.error", "@error", error));
            done.complete();
            return;
        }
        if (f.result()) {
            UiUtil::showErrorSnackBar(trKey("mission.waypoint.save.name.exists"));
            done.complete();
            return;
        }
        // Saving starts only after the name check has found no set of that name, and the caller's
        // future completes after this second step, with or without an error.
        whenFinished(
            m_database->saveWaypointSet(DatabaseService::newWaypointSetId(), name, items, m_downloadHomeAltitude), this,
            [done](QFuture<void> saved) mutable {
                const QString saveError = futureErrorText(saved);
                if (saveError.isEmpty())
                    UiUtil::showSuccessSnackBar(trKey("mission.waypoint.save.success"));
                else
                    UiUtil::showErrorSnackBar(withError("mission.waypoint.save.error", "@error", saveError));
                done.complete();
            });
    });
    return done.future();
}

QFuture<void> MissionPlanningController::deleteSavedWaypoints(const QString &id) {
    Completer<void> done;
    if (!m_database) {
        done.complete();
        return done.future();
    }
    // Only the outcome is shown. No savedSetsLoaded follows, so a page that lists the sets has to
    // call requestSavedSets() again.
    whenFinished(m_database->deleteSavedWaypointSet(id), this, [done](QFuture<void> f) mutable {
        const QString error = futureErrorText(f);
        if (error.isEmpty())
            UiUtil::showSuccessSnackBar(trKey("mission.waypoint.delete.success"));
        else
            UiUtil::showErrorSnackBar(withError("mission.waypoint.delete.error", "@error", error));
        done.complete();
    });
    return done.future();
}

// ---- what the page shows ----

QString MissionPlanningController::totalDistanceText() const {
    // An empty plan shows no text at all, while a plan with a single item shows a distance of 0.0
    // in metres.
    if (m_waypoints.isEmpty())
        return {};
    return mission_geometry::distanceText(mission_geometry::totalDistance(m_waypoints.items()));
}

QVariantList MissionPlanningController::routePath() const {
    QVariantList path;
    // RTL items are left out here as in framing(), although totalDistance() counts them at their
    // stored positions.
    for (const Waypoint &w : m_waypoints)
        if (w.command != kRtlCommand && w.isPlaced())
            path.append(QVariant::fromValue(w.position));
    return path;
}

QVariantList MissionPlanningController::loiterCircles() const {
    QVariantList circles;
    // The two loiter kinds keep their radius in different parameters: command 19 in param3,
    // command 31 in param2.
    for (const Waypoint &w : m_waypoints)
        if ((w.command == 19 || w.command == 31) && w.isPlaced())
            circles.append(QVariantMap{{QStringLiteral("center"), QVariant::fromValue(w.position)},
                                       {QStringLiteral("radius"), w.command == 19 ? w.param3 : w.param2}});
    return circles;
}

QVariantList MissionPlanningController::approachLines() const {
    QVariantList lines;
    // Without telemetry the heading is taken as 0, which draws the lines south of the landing
    // point.
    const double heading = m_telemetry ? m_telemetry->telemetryData().heading() : 0.0;
    for (const Waypoint &w : m_waypoints) {
        if (w.command != 21 || !w.isPlaced())
            continue;
        // Each landing item adds three entries, every one with its own width, so the page can draw
        // them without knowing which is the centre line.
        for (const mission_geometry::ApproachLine &l : mission_geometry::approachLines(w.position, heading))
            lines.append(QVariantMap{
                {QStringLiteral("path"), QVariantList{QVariant::fromValue(l.from), QVariant::fromValue(l.to)}},
                {QStringLiteral("width"), l.width}});
    }
    return lines;
}
