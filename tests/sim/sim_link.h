#pragma once

#include "sim_vehicle.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace sim {

// An in-memory link between a ground station and a simulated vehicle. Each frame travels as one
// block and arrives `latencyMs` later through the scheduler, in order, never inside the sender's
// call: a ground station that answers from its receive handler does not re-enter itself.
class Link : public QObject {
    Q_OBJECT

public:
    using Receiver = std::function<void(const QByteArray &bytes)>;

    explicit Link(Vehicle &vehicle, int64_t latencyMs = 5, QObject *parent = nullptr);
    ~Link() override;

    // Where the vehicle's frames go.
    void setGroundReceiver(Receiver receiver) { m_ground = std::move(receiver); }
    // Bytes from the ground station to the vehicle.
    void sendToVehicle(const QByteArray &bytes);

private:
    QPointer<Vehicle> m_vehicle;
    int64_t m_latencyMs;
    Receiver m_ground;
};

} // namespace sim
