#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The few serial-port operations the serial transport and the port list need, as a seam over
// libserialport (tests put a fake port behind it). Every fallible call reports its failure through
// its return value and the text in *error, so no error state is shared between threads.
//
// Threads: the port list may be read on any thread. One port is used by two threads at once: its
// reader waits and reads on a worker, everything else runs on the event loop.

// Waits for input or an error on one port (created from the port, used by the reader only).
class SerialEventWaiter {
public:
    virtual ~SerialEventWaiter() = default;
    // Waits up to timeoutMs for the port to have input or an error; false when the wait itself
    // failed.
    virtual bool wait(int timeoutMs, QString *error) = 0;
};

class SerialPort {
public:
    // Destroying a port closes it when it is still open.
    virtual ~SerialPort() = default;

    virtual QString name() const = 0;
    // Description and USB manufacturer as the system reports them; empty when absent.
    virtual QString description() const = 0;
    virtual QString usbManufacturer() const = 0;

    // Opens for reading and writing.
    virtual bool open(QString *error) = 0;
    virtual void close() = 0;
    // True while the port has a valid system handle.
    virtual bool isOpen() const = 0;

    // Applies the rate with 8 data bits, no parity, 1 stop bit and no flow control.
    virtual bool applyConfig(int baudRate, QString *error) = 0;
    // Reads the present configuration back from the device (a presence check).
    virtual bool readConfig(QString *error) = 0;

    // Bytes waiting to be read, or a negative value on failure.
    virtual qint64 inputWaiting(QString *error) = 0;
    // Reads at most size bytes without blocking: the count read, or a negative value on failure.
    virtual qint64 read(char *buffer, qint64 size, QString *error) = 0;
    // Writes without blocking: the count the port took (maybe fewer than given, maybe 0), or a
    // negative value on failure.
    virtual qint64 write(const char *data, qint64 size, QString *error) = 0;

    // A waiter for receive-ready and error events of this (open) port; none on failure.
    virtual std::unique_ptr<SerialEventWaiter> newEventWaiter(QString *error) = 0;
};

class SerialPortApi {
public:
    virtual ~SerialPortApi() = default;

    // Names of all ports the system lists, in its order. False on failure.
    virtual bool listPorts(QStringList *names, QString *error) = 0;
    // The port of that name (not opened); none on failure.
    virtual std::shared_ptr<SerialPort> portByName(const QString &name, QString *error) = 0;

    // The libserialport implementation, shared by the whole process.
    static std::shared_ptr<SerialPortApi> system();
};
