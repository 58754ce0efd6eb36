#pragma once

#include "models/waypoint/base_waypoint.h"
#include "pages/mission/controllers/waypoint_settings.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The editor of one mission item. `waypoint` is the item as edited so far; every edit replaces it
// by a new item and tells the view, even when the value did not change. A change of kind replaces
// the whole controller (WaypointEditor does that): each kind's controller offers only the edits
// of its own parameters.
class BaseWaypointEditController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(int command READ command NOTIFY waypointChanged)
    Q_PROPERTY(double altitude READ altitude NOTIFY waypointChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY waypointChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY waypointChanged)
    Q_PROPERTY(QString description READ getWaypointTypeDescription NOTIFY waypointChanged)
    // The settings panel's rows for this kind (SettingsRow values), top to bottom.
    Q_PROPERTY(QVariantList settingsRows READ settingsRows NOTIFY typeChanged)
    // Counts the edits: a binding that reads it is evaluated again after every edit.
    Q_PROPERTY(int revision READ revision NOTIFY waypointChanged)

public:
    explicit BaseWaypointEditController(WaypointPtr waypoint, QObject *parent = nullptr);

    const WaypointPtr &waypoint() const { return m_waypoint; }
    int command() const { return static_cast<int>(m_waypoint->command()); }
    double altitude() const { return m_waypoint->altitude(); }
    double latitude() const { return m_waypoint->position().latitude(); }
    double longitude() const { return m_waypoint->position().longitude(); }
    QString getWaypointTypeDescription() const { return m_waypoint->getDescription(); }
    QVariantList settingsRows() const;

    // The value a row edits: the altitude, or a parameter slot as the item sends it.
    Q_INVOKABLE double valueOf(int slot) const;
    // What a slider row shows for the current value, and the typed-entry check.
    Q_INVOKABLE SliderState sliderState(int row) const;
    Q_INVOKABLE QVariant parseTyped(int row, const QString &text) const;
    // The option a choice row marks, -1 for none.
    Q_INVOKABLE int selectedOption(int row) const;
    // Whether a row is shown: the takeoff's yaw only while the transition heading is "specified".
    Q_INVOKABLE bool rowVisible(int row) const;
    int revision() const { return m_revision; }
    // Calls the row's update operation with a value (what every control of the panel does).
    Q_INVOKABLE void apply(int row, double value);

    Q_INVOKABLE void updateAltitude(double altitude);
    // Stores an item of another kind; WaypointEditor then hands it to a controller of that kind.
    void updateWaypointType(WaypointPtr waypoint);
    // Ends the edit with the item as it stands.
    Q_INVOKABLE void saveWaypoint();

signals:
    void waypointChanged();
    void typeChanged();
    void saveRequested();

protected:
    void setWaypoint(WaypointPtr waypoint);
    template <typename Kind>
    std::shared_ptr<const Kind> as() const {
        return std::static_pointer_cast<const Kind>(m_waypoint);
    }

private:
    const SettingsRow *row(int index) const;

    WaypointPtr m_waypoint;
    std::vector<SettingsRow> m_rows;
    int m_revision = 0;
};

class NormalWaypointController final : public BaseWaypointEditController {
    Q_OBJECT
public:
    using BaseWaypointEditController::BaseWaypointEditController;
    Q_INVOKABLE void updateHoldTime(double v);
    Q_INVOKABLE void updateAcceptRadius(double v);
    Q_INVOKABLE void updatePassRadius(double v);
};

class LoiterTimeWaypointController final : public BaseWaypointEditController {
    Q_OBJECT
public:
    using BaseWaypointEditController::BaseWaypointEditController;
    Q_INVOKABLE void updateLoiterTime(double v);
    Q_INVOKABLE void updateHeadingRequired(double v);
    Q_INVOKABLE void updateRadius(double v);
    Q_INVOKABLE void updateXtrackLocation(double v);
};

class LoiterAltWaypointController final : public BaseWaypointEditController {
    Q_OBJECT
public:
    using BaseWaypointEditController::BaseWaypointEditController;
    Q_INVOKABLE void updateHeadingRequired(double v);
    Q_INVOKABLE void updateRadius(double v);
    Q_INVOKABLE void updateXtrackLocation(double v);
};

class LandWaypointController final : public BaseWaypointEditController {
    Q_OBJECT
public:
    using BaseWaypointEditController::BaseWaypointEditController;
    Q_INVOKABLE void updateAbortAltitude(double v);
    Q_INVOKABLE void updatePrecisionLandMode(double v);
    Q_INVOKABLE void updateYawAngle(double v);
};

class RTLWaypointController final : public BaseWaypointEditController {
    Q_OBJECT
public:
    using BaseWaypointEditController::BaseWaypointEditController;
};

class VTOLTakeoffWaypointController final : public BaseWaypointEditController {
    Q_OBJECT
public:
    using BaseWaypointEditController::BaseWaypointEditController;
    Q_INVOKABLE void updateTransitionHeading(double v);
    Q_INVOKABLE void updateYawAngle(double v);
};

class VTOLLandWaypointController final : public BaseWaypointEditController {
    Q_OBJECT
public:
    using BaseWaypointEditController::BaseWaypointEditController;
    Q_INVOKABLE void updateLandBehavior(double v);
    Q_INVOKABLE void updateApproachAltitude(double v);
    Q_INVOKABLE void updateYawAngle(double v);
};

class WaypointEditFactory {
public:
    // The controller of the item's kind; a plain waypoint's for any other command.
    static std::unique_ptr<BaseWaypointEditController> createController(WaypointPtr waypoint);
};

// One editing session at a time: openEditor shows the editor page (the planner's view shows it
// while `controller` is set) and completes with the saved item, or none when the page is left
// any other way.
class WaypointEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(BaseWaypointEditController *controller READ controller NOTIFY controllerChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY controllerChanged)

public:
    using QObject::QObject;
    ~WaypointEditor() override;

    QFuture<std::optional<WaypointPtr>> openEditor(WaypointPtr waypoint);
    BaseWaypointEditController *controller() const { return m_controller.get(); }
    bool isOpen() const { return m_controller != nullptr; }

    // A kind button: builds the item of the new kind from the current one's seq, position,
    // altitude and flags, with every parameter 0. The kind already shown changes nothing.
    Q_INVOKABLE void changeKind(int command);
    // The page's back control: ends the session with no item.
    Q_INVOKABLE void back();

signals:
    void controllerChanged();

private:
    void install(std::unique_ptr<BaseWaypointEditController> controller);
    void finish(std::optional<WaypointPtr> result);

    std::unique_ptr<BaseWaypointEditController> m_controller;
    std::shared_ptr<QPromise<std::optional<WaypointPtr>>> m_promise;
};
