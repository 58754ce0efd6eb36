/*
 * Wires the live record's lists to its change signals and list models, and converts fields for
 * QML. The constructor forwards each list's notifier to the matching signal, so changing a list in
 * place is enough to notify observers. Lookup by name relies on the index matching the rows of the
 * parameter list.
 */
#include "telemetry_data.h"

TelemetryData::TelemetryData(QObject *parent)
    : QObject(parent), m_waypointModel(new sv::ObservableListModel<Waypoint>(m_waypoints, this)),
      m_parameterModel(new sv::ObservableListModel<Parameter>(m_parameters, this)),
      m_statusMessageModel(new sv::ObservableListModel<StatusMessage>(m_statusMessages, this)) {
    // Each list's in-place changes reach QML and C++ observers through the field's own signal.
    connect(m_trackPoints.notifier(), &sv::ObservableListSignals::changed, this, &TelemetryData::trackPointsChanged);
    connect(m_waypoints.notifier(), &sv::ObservableListSignals::changed, this, &TelemetryData::waypointsChanged);
    connect(m_parameters.notifier(), &sv::ObservableListSignals::changed, this, &TelemetryData::parametersChanged);
    connect(m_rcChannels.notifier(), &sv::ObservableListSignals::changed, this, &TelemetryData::rcChannelsChanged);
    connect(m_statusMessages.notifier(), &sv::ObservableListSignals::changed, this,
            &TelemetryData::statusMessagesChanged);
    m_statusMessages.reserve(kMaxStatusMessages + 1);
}

// Left to QObject's child cleanup, the models would outlive the member lists, which are destroyed
// before the base destructor runs.
TelemetryData::~TelemetryData() {
    // The models go before the lists they show.
    delete m_statusMessageModel;
    delete m_parameterModel;
    delete m_waypointModel;
}

std::optional<Parameter> TelemetryData::parameter(const QString &name) const {
    const int index = parameterIndex(name);
    if (index < 0)
        return std::nullopt;
    return m_parameters.at(index);
}

QVariant TelemetryData::currentWaypointVariant() const {
    // With no current waypoint the QVariant is invalid, which QML sees as undefined.
    const auto &w = m_currentWaypoint.get();
    return w ? QVariant::fromValue(*w) : QVariant();
}

QVariantList TelemetryData::rcChannelsVariant() const {
    QVariantList out;
    out.reserve(m_rcChannels.size());
    for (int v : m_rcChannels)
        out.append(v);
    return out;
}
