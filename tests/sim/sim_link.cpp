/*
 * Delivers frames in both directions through single-shot timers that hold their own copy of the
 * bytes; the receiver is checked at delivery, so a frame is dropped when its receiver has gone
 * meanwhile.
 */
#include "sim_link.h"

#include "reactive/scheduler.h"

namespace sim {

Link::Link(Vehicle &vehicle, int64_t latencyMs, QObject *parent)
    : QObject(parent), m_vehicle(&vehicle), m_latencyMs(latencyMs) {
    m_vehicle->setOutput([this](const QByteArray &frame) {
        sv::Scheduler::current().singleShot(m_latencyMs, this, [this, frame] {
            if (m_ground)
                m_ground(frame);
        });
    });
}

Link::~Link() {
    // The vehicle may outlive the link, and its output callback captures this object.
    if (m_vehicle)
        m_vehicle->setOutput({});
}

void Link::sendToVehicle(const QByteArray &bytes) {
    sv::Scheduler::current().singleShot(m_latencyMs, this, [this, bytes] {
        if (m_vehicle)
            m_vehicle->receive(bytes);
    });
}

} // namespace sim
