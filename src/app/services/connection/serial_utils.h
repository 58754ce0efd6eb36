#pragma once

#include "serial_port_api.h"

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Port listing and labelling for the connection page. The two functions open and close ports,
// so they are meant to run off the event loop: the ...InBackground variants run them on a worker
// of the global thread pool and finish their future there (attach continuations with a context
// object to get the result on the loop).
class SerialUtils {
public:
    // Names of all ports in the system's order; empty (and logged) on failure.
    static QStringList getSerialPorts();
    static QStringList getSerialPorts(SerialPortApi &api);

    // Label per port name for the names under the key "ports": "name - manufacturer description",
    // "name - description" or "name - manufacturer"; a port without either, or one that does not
    // open, gets no entry.
    static QMap<QString, QString> getPortsDetails(const QVariantMap &arguments);
    static QMap<QString, QString> getPortsDetails(const QVariantMap &arguments, SerialPortApi &api);

    static QFuture<QStringList> getSerialPortsInBackground();
    static QFuture<QMap<QString, QString>> getPortsDetailsInBackground(const QVariantMap &arguments);
};
