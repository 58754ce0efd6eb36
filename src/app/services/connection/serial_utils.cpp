/*
 * Lists the serial ports and builds a display label for each one that can be opened. Both jobs
 * take a SerialPortApi, with overloads that supply the system one, and the background variants run
 * those overloads through runInBackground on the global thread pool. Failures are logged or
 * skipped, so callers get a shorter or empty result rather than an error.
 */
#include "serial_utils.h"

#include "utils/log_util.h"

#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>

namespace {

// An empty result means there is nothing to add to the name, and getPortsDetails then leaves the
// port out. For COM3 with manufacturer M and description D the label is "COM3 - M D".
QString portLabel(const QString &name, const QString &manufacturer, const QString &description) {
    if (!manufacturer.isEmpty() && !description.isEmpty())
        return name + QStringLiteral(" - ") + manufacturer + QStringLiteral(" ") + description;
    if (!description.isEmpty())
        return name + QStringLiteral(" - ") + description;
    if (!manufacturer.isEmpty())
        return name + QStringLiteral(" - ") + manufacturer;
    return QString();
}

template <typename T>
QFuture<T> runInBackground(std::function<T()> work) {
    // QPromise can only be moved, while the pool takes a copyable std::function; the shared_ptr
    // makes the lambda copyable and keeps the promise alive until the work is done.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

QStringList SerialUtils::getSerialPorts() { return getSerialPorts(*SerialPortApi::system()); }

QStringList SerialUtils::getSerialPorts(SerialPortApi &api) {
    QStringList names;
    QString error;
    if (!api.listPorts(&names, &error)) {
        LogUtil::d(QStringLiteral("在后台获取串口列表出错: ") + error);
        // Looks the same to the caller as a system without ports; only the log tells them apart.
        return {};
    }
    return names;
}

QMap<QString, QString> SerialUtils::getPortsDetails(const QVariantMap &arguments) {
    return getPortsDetails(arguments, *SerialPortApi::system());
}

QMap<QString, QString> SerialUtils::getPortsDetails(const QVariantMap &arguments, SerialPortApi &api) {
    QMap<QString, QString> labels;
    // Without a "ports" entry the list is empty, and so is the result.
    const QStringList names = arguments.value(QStringLiteral("ports")).toStringList();
    for (const QString &name : names) {
        QString error;
        // The try sits inside the loop so that an exception on one port costs only that port's
        // label; the shared_ptr then drops the port, whose destructor closes it.
        try {
            const std::shared_ptr<SerialPort> port = api.portByName(name, &error);
            if (!port) {
                LogUtil::d(QStringLiteral("获取端口[") + name + QStringLiteral("]详细信息失败: ") + error);
                continue;
            }
            if (!port->open(&error))
                continue; // busy or gone: listed by its bare name
            const QString label = portLabel(name, port->usbManufacturer(), port->description());
            if (!label.isEmpty())
                labels.insert(name, label);
            port->close();
        } catch (const std::exception &e) {
            LogUtil::d(QStringLiteral("获取端口[") + name + QStringLiteral("]详细信息失败: ") +
                       QString::fromUtf8(e.what()));
        }
    }
    return labels;
}

QFuture<QStringList> SerialUtils::getSerialPortsInBackground() {
    return runInBackground<QStringList>([] { return getSerialPorts(); });
}

QFuture<QMap<QString, QString>> SerialUtils::getPortsDetailsInBackground(const QVariantMap &arguments) {
    // arguments is captured by value because the work may run after the caller's map is gone.
    return runInBackground<QMap<QString, QString>>([arguments] { return getPortsDetails(arguments); });
}
