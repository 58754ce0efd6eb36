/*
 * Edits one mission item at a time and hands the result back through a future. Opening an editor
 * installs a controller that matches the item's command; its settings rows tell the view what to
 * show, and a changed row is applied by calling the updater the row names. Updaters swap in a
 * modified copy of the waypoint. Changing the kind swaps the whole controller within the same
 * session. Saving completes the future with the current waypoint, while going back, opening
 * another item or destroying the editor completes it with no waypoint.
 */
#include "waypoint_edit_controllers.h"

#include "models/waypoint/waypoint_factory.h"
#include "models/waypoint/waypoint_types/waypoint_kinds.h"

#include <QMetaObject>
#include <QPromise>

#include <cmath>

// The rows are read through m_waypoint because the parameter has already been moved from, so
// m_waypoint has to be initialized before m_rows. The waypoint must not be null.
BaseWaypointEditController::BaseWaypointEditController(WaypointPtr waypoint, QObject *parent)
    : QObject(parent), m_waypoint(std::move(waypoint)),
      m_rows(WaypointSettings::rowsFor(static_cast<int>(m_waypoint->command()))) {}

// A row's position in this list is the index the other row methods take.
QVariantList BaseWaypointEditController::settingsRows() const {
    QVariantList list;
    for (const SettingsRow &r : m_rows)
        list.append(QVariant::fromValue(r));
    return list;
}

// The pointer leads into m_rows, so it must not be kept across updateWaypointType, which replaces
// the rows. An index out of range gives null, which callers turn into their own neutral answer.
const SettingsRow *BaseWaypointEditController::row(int index) const {
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(index)] : nullptr;
}

// Slots 0 to 3 stand for parameters 1 to 4; every other slot reads the altitude.
double BaseWaypointEditController::valueOf(int slot) const {
    switch (slot) {
        case 0: return m_waypoint->getParam1();
        case 1:
            // The transition heading is shown as stored, not as the clamped value sent.
            if (auto takeoff = std::dynamic_pointer_cast<const VTOLTakeoffWaypoint>(m_waypoint))
                return takeoff->transitionHeading();
            return m_waypoint->getParam2();
        case 2: return m_waypoint->getParam3();
        case 3: return m_waypoint->getParam4();
        default: return m_waypoint->altitude();
    }
}

SliderState BaseWaypointEditController::sliderState(int index) const {
    const SettingsRow *r = row(index);
    return r ? WaypointSettings::sliderState(*r, valueOf(r->slot)) : SliderState{};
}

// An invalid QVariant means either no such row or text that gave no value.
QVariant BaseWaypointEditController::parseTyped(int index, const QString &text) const {
    const SettingsRow *r = row(index);
    if (!r)
        return {};
    const std::optional<double> v = WaypointSettings::parseTyped(*r, text);
    return v ? QVariant(*v) : QVariant();
}

// -1 stands for both a missing row and a value that matches none of the row's options.
int BaseWaypointEditController::selectedOption(int index) const {
    const SettingsRow *r = row(index);
    return r ? WaypointSettings::selectedOption(*r, valueOf(r->slot)).value_or(-1) : -1;
}

bool BaseWaypointEditController::rowVisible(int index) const {
    const SettingsRow *r = row(index);
    if (!r)
        return false;
    // The slot 3 row of a VTOL takeoff depends on the stored transition heading with its fraction
    // cut off: 3.7 becomes 3 and shows the row, 2.9 becomes 2 and hides it.
    if (command() == VTOLTakeoffWaypoint::kCommand && r->slot == 3)
        return std::trunc(valueOf(1)) == 3;
    return true;
}

void BaseWaypointEditController::apply(int index, double value) {
    const SettingsRow *r = row(index);
    if (!r)
        return;
    // The row holds the updater's name, so the method must be known to the meta-object system and
    // take one double; with no match the call fails and the waypoint stays unchanged. The direct
    // connection means the new value is in place when apply returns.
    const QByteArray op = r->operation.toLatin1();
    QMetaObject::invokeMethod(this, op.constData(), Qt::DirectConnection, Q_ARG(double, value));
}

// Keeps the current rows, so it suits only a waypoint of the same kind. The revision rises before
// the signal, so listeners already see the new state.
void BaseWaypointEditController::setWaypoint(WaypointPtr waypoint) {
    m_waypoint = std::move(waypoint);
    ++m_revision;
    emit waypointChanged();
}

void BaseWaypointEditController::updateAltitude(double altitude) {
    setWaypoint(m_waypoint->copyWithAltitude(altitude));
}

// Waypoint and rows are both replaced before any signal. typeChanged goes last because
// WaypointEditor answers it by retiring this controller.
void BaseWaypointEditController::updateWaypointType(WaypointPtr waypoint) {
    m_waypoint = std::move(waypoint);
    m_rows = WaypointSettings::rowsFor(command());
    ++m_revision;
    emit waypointChanged();
    emit typeChanged();
}

void BaseWaypointEditController::saveWaypoint() { emit saveRequested(); }

void NormalWaypointController::updateHoldTime(double v) { setWaypoint(as<NormalWaypoint>()->copyWithHoldTime(v)); }
void NormalWaypointController::updateAcceptRadius(double v) {
    setWaypoint(as<NormalWaypoint>()->copyWithAcceptRadius(v));
}
void NormalWaypointController::updatePassRadius(double v) { setWaypoint(as<NormalWaypoint>()->copyWithPassRadius(v)); }

void LoiterTimeWaypointController::updateLoiterTime(double v) {
    setWaypoint(as<LoiterTimeWaypoint>()->copyWithLoiterTime(v));
}
void LoiterTimeWaypointController::updateHeadingRequired(double v) {
    setWaypoint(as<LoiterTimeWaypoint>()->copyWithHeadingRequired(v));
}
void LoiterTimeWaypointController::updateRadius(double v) { setWaypoint(as<LoiterTimeWaypoint>()->copyWithRadius(v)); }
void LoiterTimeWaypointController::updateXtrackLocation(double v) {
    setWaypoint(as<LoiterTimeWaypoint>()->copyWithXtrackLocation(v));
}

void LoiterAltWaypointController::updateHeadingRequired(double v) {
    setWaypoint(as<LoiterToAltWaypoint>()->copyWithHeadingRequired(v));
}
void LoiterAltWaypointController::updateRadius(double v) { setWaypoint(as<LoiterToAltWaypoint>()->copyWithRadius(v)); }
void LoiterAltWaypointController::updateXtrackLocation(double v) {
    setWaypoint(as<LoiterToAltWaypoint>()->copyWithXtrackLocation(v));
}

void LandWaypointController::updateAbortAltitude(double v) {
    setWaypoint(as<LandWaypoint>()->copyWithAbortAltitude(v));
}
void LandWaypointController::updatePrecisionLandMode(double v) {
    setWaypoint(as<LandWaypoint>()->copyWithPrecisionLandMode(v));
}
void LandWaypointController::updateYawAngle(double v) { setWaypoint(as<LandWaypoint>()->copyWithYawAngle(v)); }

void VTOLTakeoffWaypointController::updateTransitionHeading(double v) {
    setWaypoint(as<VTOLTakeoffWaypoint>()->copyWithTransitionHeading(v));
}
void VTOLTakeoffWaypointController::updateYawAngle(double v) {
    setWaypoint(as<VTOLTakeoffWaypoint>()->copyWithYawAngle(v));
}

void VTOLLandWaypointController::updateLandBehavior(double v) {
    setWaypoint(as<VTOLLandWaypoint>()->copyWithLandBehavior(v));
}
void VTOLLandWaypointController::updateApproachAltitude(double v) {
    setWaypoint(as<VTOLLandWaypoint>()->copyWithApproachAltitude(v));
}
void VTOLLandWaypointController::updateYawAngle(double v) { setWaypoint(as<VTOLLandWaypoint>()->copyWithYawAngle(v)); }

std::unique_ptr<BaseWaypointEditController> WaypointEditFactory::createController(WaypointPtr w) {
    switch (w->command()) {
        case LoiterTimeWaypoint::kCommand: return std::make_unique<LoiterTimeWaypointController>(std::move(w));
        case RTLWaypoint::kCommand: return std::make_unique<RTLWaypointController>(std::move(w));
        case LandWaypoint::kCommand: return std::make_unique<LandWaypointController>(std::move(w));
        case LoiterToAltWaypoint::kCommand: return std::make_unique<LoiterAltWaypointController>(std::move(w));
        case VTOLTakeoffWaypoint::kCommand: return std::make_unique<VTOLTakeoffWaypointController>(std::move(w));
        case VTOLLandWaypoint::kCommand: return std::make_unique<VTOLLandWaypointController>(std::move(w));
        default:
            // Only a NormalWaypoint reaches here: the factory turns every other command into one.
            if (!std::dynamic_pointer_cast<const NormalWaypoint>(w))
                w = WaypointFactory::createWaypoint(NormalWaypoint::kCommand, w->header());
            return std::make_unique<NormalWaypointController>(std::move(w));
    }
}

WaypointEditor::~WaypointEditor() { finish(std::nullopt); }

QFuture<std::optional<WaypointPtr>> WaypointEditor::openEditor(WaypointPtr waypoint) {
    finish(std::nullopt); // a session still open ends without an item
    m_promise = std::make_shared<QPromise<std::optional<WaypointPtr>>>();
    m_promise->start();
    // Taken before install, whose controllerChanged signal could lead a listener to end the
    // session and clear m_promise.
    QFuture<std::optional<WaypointPtr>> future = m_promise->future();
    install(WaypointEditFactory::createController(std::move(waypoint)));
    return future;
}

// Passing null closes the editor. The new controller is in place and connected before
// controllerChanged is emitted, and the old one still exists then, so listeners can let go of it.
void WaypointEditor::install(std::unique_ptr<BaseWaypointEditController> controller) {
    std::unique_ptr<BaseWaypointEditController> old = std::move(m_controller);
    m_controller = std::move(controller);
    if (m_controller) {
        BaseWaypointEditController *c = m_controller.get();
        connect(c, &BaseWaypointEditController::typeChanged, this, [this, c] {
            // The controller of the new kind takes over; the old one goes once its call returned.
            if (m_controller.get() == c)
                install(WaypointEditFactory::createController(c->waypoint()));
        });
        connect(c, &BaseWaypointEditController::saveRequested, this, [this, c] {
            if (m_controller.get() == c)
                finish(c->waypoint());
        });
    }
    emit controllerChanged();
    if (old) {
        old->disconnect(this);
        // install can run inside a signal of the old controller, so deleting it at once would
        // destroy an object whose method is still running. Ownership is released first so that it
        // is not deleted twice.
        old.release()->deleteLater();
    }
}

void WaypointEditor::changeKind(int command) {
    if (!m_controller || m_controller->command() == command)
        return;
    WaypointHeader header = m_controller->waypoint()->header();
    // This call ends up in install through typeChanged, so m_controller is a different object
    // afterwards. Only the header is carried over to the new kind.
    m_controller->updateWaypointType(WaypointFactory::createWaypoint(command, header));
}

void WaypointEditor::back() { finish(std::nullopt); }

// The promise is moved out first because closing the controller and delivering the result can both
// run outside code. A nested finish then finds no promise and cannot answer twice, and a session
// opened meanwhile keeps its own. With no session open, nothing happens.
void WaypointEditor::finish(std::optional<WaypointPtr> result) {
    std::shared_ptr<QPromise<std::optional<WaypointPtr>>> promise = std::move(m_promise);
    m_promise.reset();
    if (m_controller)
        install(nullptr);
    if (promise) {
        promise->addResult(std::move(result));
        promise->finish();
    }
}
