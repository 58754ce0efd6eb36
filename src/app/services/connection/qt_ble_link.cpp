/*
 * Turns the signals of a Qt Low Energy controller and its service objects into one-shot callbacks,
 * called with an empty string on success and an error text otherwise. A request that has to wait
 * parks its callback in a member list, queue or slot, and the handler of the matching signal takes
 * it out and calls it. The normal path is connect, discover, then enable notifications or write:
 * discovery fills m_entries, and the ids it hands out are how later calls name a characteristic.
 * When the link drops, pending discovery and GATT operations fail before the state change is
 * announced.
 */
#include "qt_ble_link.h"

#include <QLowEnergyDescriptor>
#include <QMetaEnum>

namespace {

// The discovery states count as up, so going from connected through discovering to discovered does
// not look like a link change. Connecting and closing count as down.
bool isUp(QLowEnergyController::ControllerState state) {
    return state == QLowEnergyController::ConnectedState || state == QLowEnergyController::DiscoveringState ||
           state == QLowEnergyController::DiscoveredState;
}

// The list is emptied before the first call, so a callback that issues a new request adds to a
// fresh list instead of growing the one being iterated.
template <typename Callbacks, typename... Args>
void callAll(Callbacks &callbacks, const Args &...args) {
    Callbacks taken;
    taken.swap(callbacks);
    for (auto &done : taken)
        done(args...);
}

// Returns an empty callback when nothing is queued, which the callers test for. The item leaves
// the queue before it is called, so it may queue another operation itself.
template <typename Done>
Done takeFront(std::deque<Done> &queue) {
    if (queue.empty())
        return nullptr;
    Done done = std::move(queue.front());
    queue.pop_front();
    return done;
}

const QString kDisconnected = QStringLiteral("device disconnected");

} // namespace

QtBleLink::QtBleLink(const QBluetoothDeviceInfo &device, QObject *parent)
    : BleLink(parent), m_controller(QLowEnergyController::createCentral(device, this)) {
    QObject::connect(m_controller, &QLowEnergyController::stateChanged, this, &QtBleLink::onStateChanged);
    QObject::connect(m_controller, &QLowEnergyController::errorOccurred, this, &QtBleLink::onControllerError);
    // Remembers the order in which services are reported, each UUID once; onDiscoveryFinished
    // lists them in this order.
    QObject::connect(m_controller, &QLowEnergyController::serviceDiscovered, this, [this](const QBluetoothUuid &uuid) {
        if (!m_serviceOrder.contains(uuid))
            m_serviceOrder.append(uuid);
    });
    QObject::connect(m_controller, &QLowEnergyController::discoveryFinished, this, &QtBleLink::onDiscoveryFinished);
}

// Callbacks still queued are destroyed uncalled. The controller is a child object and is deleted
// by the QObject base after this body has run.
QtBleLink::~QtBleLink() {
    // The owner is going away: no callback is called any more.
    QObject::disconnect(m_controller, nullptr, this, nullptr);
    for (QLowEnergyService *service : std::as_const(m_services))
        QObject::disconnect(service, nullptr, this, nullptr);
}

bool QtBleLink::isDeviceConnected() const { return m_connected; }

int QtBleLink::writeSize() const {
    // A write carries a 3-byte ATT header, so an MTU of 247 leaves 244 bytes. At an MTU of 23, or
    // when the controller knows none, the result is 20.
    const int mtu = m_controller->mtu();
    return mtu > 23 ? mtu - 3 : 20;
}

void QtBleLink::connectToDevice(Done done) {
    if (m_connected) {
        done(QString());
        return;
    }
    // Callers that arrive during an attempt only join the list; the first one starts it and all
    // share its outcome.
    m_connectDone.push_back(std::move(done));
    if (m_connectDone.size() == 1)
        m_controller->connectToDevice();
}

void QtBleLink::disconnectFromDevice(Done done) {
    // An unconnected controller has no state change left to send that would answer this request,
    // so it is answered here, after any waiting connect callers are told theirs is off.
    if (m_controller->state() == QLowEnergyController::UnconnectedState) {
        callAll(m_connectDone, QStringLiteral("connection cancelled"));
        done(QString());
        return;
    }
    m_disconnectDone.push_back(std::move(done));
    if (m_disconnectDone.size() == 1)
        m_controller->disconnectFromDevice();
}

void QtBleLink::onStateChanged(QLowEnergyController::ControllerState state) {
    const bool up = isUp(state);
    // m_connected changes before any callback runs, so code called from here sees the new state.
    // Going from connected through closing to unconnected, operations fail and the signal goes out
    // at closing; the second step only answers the disconnect callers.
    if (up != m_connected) {
        m_connected = up;
        if (!up)
            failEverything(kDisconnected);
        emit connectionStateChanged(up);
    }
    if (up)
        callAll(m_connectDone, QString());
    if (state == QLowEnergyController::UnconnectedState) {
        callAll(m_connectDone, QStringLiteral("connection cancelled"));
        callAll(m_disconnectDone, QString());
    }
}

void QtBleLink::onControllerError() {
    QString text = m_controller->errorString();
    if (text.isEmpty())
        text =
            QString::fromLatin1(QMetaEnum::fromType<QLowEnergyController::Error>().valueToKey(m_controller->error()));
    // During a connect attempt the error goes to the connect callers alone; the list is then
    // empty, so a following unconnected state does not answer them again.
    if (!m_connectDone.empty()) {
        callAll(m_connectDone, text);
        return;
    }
    if (m_discoverDone)
        finishDiscovery(QStringLiteral("GATT discovery failed: ") + text);
    callAll(m_disconnectDone, text);
    if (m_connected)
        emit connectionStateError(text);
}

void QtBleLink::discoverServices(ServicesDone done) {
    if (!m_connected) {
        done({}, kDisconnected);
        return;
    }
    // A second request is refused rather than queued, because there is a single slot for the
    // callback.
    if (m_discoverDone) {
        done({}, QStringLiteral("GATT discovery already running"));
        return;
    }
    m_discoverDone = std::move(done);
    if (m_controller->state() == QLowEnergyController::DiscoveredState) {
        onDiscoveryFinished(); // the controller discovers once per connection
        return;
    }
    m_serviceOrder.clear();
    m_controller->discoverServices();
}

void QtBleLink::onDiscoveryFinished() {
    // With no caller waiting, for example after an error has ended the discovery, the existing
    // services and ids stay as they are.
    if (!m_discoverDone)
        return;
    releaseServices();
    QList<QBluetoothUuid> order = m_serviceOrder;
    // Services the controller knows but that are not in the recorded order go to the end.
    for (const QBluetoothUuid &uuid : m_controller->services()) {
        if (!order.contains(uuid))
            order.append(uuid);
    }
    for (const QBluetoothUuid &uuid : std::as_const(order)) {
        if (QLowEnergyService *service = m_controller->createServiceObject(uuid, this))
            addService(service);
    }
    // With no services there are no details to wait for; otherwise the last service to report
    // finishes the discovery.
    if (m_detailsPending.isEmpty())
        finishDiscovery(QString());
}

void QtBleLink::addService(QLowEnergyService *service) {
    m_services.append(service);
    m_ops.insert(service, ServiceOps());
    m_detailsPending.insert(service);

    auto detailsDone = [this, service] {
        // remove() succeeds once per service, so a later write error on it, which also ends up
        // here, does not finish anything again.
        if (m_detailsPending.remove(service) && m_detailsPending.isEmpty() && m_discoverDone)
            finishDiscovery(QString());
    };
    QObject::connect(service, &QLowEnergyService::stateChanged, this,
                     [detailsDone](QLowEnergyService::ServiceState state) {
                         if (state == QLowEnergyService::RemoteServiceDiscovered)
                             detailsDone();
                     });
    QObject::connect(service, &QLowEnergyService::characteristicChanged, this,
                     [this, service](const QLowEnergyCharacteristic &characteristic, const QByteArray &value) {
                         // The position in m_entries is the id the caller knows. A value whose
                         // characteristic is not in the table is dropped.
                         for (int id = 0; id < m_entries.size(); ++id) {
                             if (m_entries.at(id).service == service &&
                                 m_entries.at(id).characteristic == characteristic) {
                                 emit valueReceived(id, value);
                                 return;
                             }
                         }
                     });
    QObject::connect(service, &QLowEnergyService::descriptorWritten, this, [this, service] {
        // Confirmations are matched to requests by order alone: with writes A and B queued on this
        // service, the first signal answers A and the second B.
        if (Done done = takeFront(m_ops[service].descriptorWrites))
            done(QString());
    });
    QObject::connect(service, &QLowEnergyService::characteristicWritten, this, [this, service] {
        if (Done done = takeFront(m_ops[service].characteristicWrites))
            done(QString());
    });
    QObject::connect(service, &QLowEnergyService::errorOccurred, this,
                     [this, service, detailsDone](QLowEnergyService::ServiceError error) {
                         // A write error settles only the oldest write of its kind; other errors
                         // are not tied to one request and fail everything queued on the service.
                         switch (error) {
                             case QLowEnergyService::DescriptorWriteError:
                                 if (Done done = takeFront(m_ops[service].descriptorWrites))
                                     done(QStringLiteral("GATT descriptor write failed"));
                                 break;
                             case QLowEnergyService::CharacteristicWriteError:
                                 if (Done done = takeFront(m_ops[service].characteristicWrites))
                                     done(QStringLiteral("GATT characteristic write failed"));
                                 break;
                             default: failServiceOps(service, QStringLiteral("GATT operation failed")); break;
                         }
                         detailsDone(); // a service whose details fail is listed without them
                     });
    service->discoverDetails();
}

void QtBleLink::finishDiscovery(const QString &error) {
    // The slot is freed before the callback runs, so the callback may start another discovery.
    ServicesDone done = std::move(m_discoverDone);
    m_discoverDone = nullptr;
    m_detailsPending.clear();
    if (!done)
        return;
    if (!error.isEmpty()) {
        done({}, error);
        return;
    }
    m_entries.clear();
    QList<BleService> services;
    for (QLowEnergyService *service : std::as_const(m_services)) {
        BleService described{service->serviceUuid(), {}};
        for (const QLowEnergyCharacteristic &characteristic : service->characteristics()) {
            // The id is the table size before the entry is appended, so ids run on across
            // services: if the first has three characteristics they get 0 to 2, and the next
            // service starts at 3.
            described.characteristics.append({static_cast<int>(m_entries.size()), service->serviceUuid(),
                                              characteristic.uuid(), characteristic.properties()});
            m_entries.append({service, characteristic});
        }
        services.append(described);
    }
    done(services, QString());
}

// The pointer leads into m_entries and holds only until that list changes. Ids belong to the
// latest discovery; one outside the table gives null.
const QtBleLink::Entry *QtBleLink::entry(const BleCharacteristic &characteristic) const {
    if (characteristic.id < 0 || characteristic.id >= m_entries.size())
        return nullptr;
    return &m_entries.at(characteristic.id);
}

void QtBleLink::enableNotifications(const BleCharacteristic &characteristic, Done done) {
    const Entry *found = entry(characteristic);
    if (!m_connected || !found) {
        done(m_connected ? QStringLiteral("GATT characteristic not found") : kDisconnected);
        return;
    }
    const QLowEnergyDescriptor config = found->characteristic.clientCharacteristicConfiguration();
    if (!config.isValid()) {
        done(QStringLiteral("GATT notification descriptor missing"));
        return;
    }
    // Notification wins when the characteristic offers both; without it, indication is requested.
    const bool notify = found->characteristic.properties().testFlag(QLowEnergyCharacteristic::Notify);
    // Queued before the write is issued, so the result finds its callback in place.
    m_ops[found->service].descriptorWrites.push_back(std::move(done));
    found->service->writeDescriptor(config, notify ? QLowEnergyCharacteristic::CCCDEnableNotification
                                                   : QLowEnergyCharacteristic::CCCDEnableIndication);
}

void QtBleLink::write(const BleCharacteristic &characteristic, const QByteArray &value, bool withResponse, Done done) {
    const Entry *found = entry(characteristic);
    if (!m_connected || !found) {
        done(m_connected ? QStringLiteral("GATT characteristic not found") : kDisconnected);
        return;
    }
    const auto properties = found->characteristic.properties();
    const bool allowed = withResponse ? properties.testFlag(QLowEnergyCharacteristic::Write)
                                      : properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse);
    if (!allowed) {
        done(QStringLiteral("WRITE property is not supported"));
        return;
    }
    if (withResponse) {
        m_ops[found->service].characteristicWrites.push_back(std::move(done));
        found->service->writeCharacteristic(found->characteristic, value, QLowEnergyService::WriteWithResponse);
        return;
    }
    // Qt sends characteristicWritten only for writes with response, so this callback would wait in
    // vain in the queue. Success here means handed over, not received.
    found->service->writeCharacteristic(found->characteristic, value, QLowEnergyService::WriteWithoutResponse);
    done(QString());
}

void QtBleLink::failServiceOps(QLowEnergyService *service, const QString &error) {
    auto it = m_ops.find(service);
    if (it == m_ops.end())
        return;
    // The queues are taken out and reset before any callback runs: a callback may queue new work
    // or change m_ops, which would invalidate the iterator.
    ServiceOps taken = std::move(it.value());
    it.value() = ServiceOps();
    callAll(taken.descriptorWrites, error);
    callAll(taken.characteristicWrites, error);
}

void QtBleLink::failEverything(const QString &error) {
    if (m_discoverDone)
        finishDiscovery(error);
    // Iterates over a copy, because a failing callback may start something that changes
    // m_services.
    const QList<QLowEnergyService *> services = m_services;
    for (QLowEnergyService *service : services)
        failServiceOps(service, error);
}

void QtBleLink::releaseServices() {
    const QList<QLowEnergyService *> services = m_services;
    for (QLowEnergyService *service : services)
        failServiceOps(service, kDisconnected);
    m_entries.clear();
    for (QLowEnergyService *service : std::as_const(m_services)) {
        QObject::disconnect(service, nullptr, this, nullptr);
        // Deletion is deferred because this can run inside a callback triggered by the service
        // itself; the disconnect above keeps it silent until then.
        service->deleteLater();
    }
    m_services.clear();
    m_ops.clear();
    m_detailsPending.clear();
}
