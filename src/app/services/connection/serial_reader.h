#pragma once

#include "serial_port_api.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;

// The background reader of one open serial port. Its worker thread waits for an event (at most
// waitMs per pass), asks how many bytes are waiting and reads exactly those without blocking; each
// read goes to the event loop as one blockRead, in the order read. A failure is posted as
// readFailed and ends the worker.
//
// The reader keeps the port alive while its worker runs, so the port is never closed under it.
// stop() asks the worker to end; once it has ended, stopped() is emitted on the event loop and the
// reader deletes itself. A reader that was never stopped lives until it is.
class SerialReader : public QObject {
    Q_OBJECT

public:
    static constexpr int waitMs = 500;

    SerialReader(std::shared_ptr<SerialPort> port, std::unique_ptr<SerialEventWaiter> waiter);
    ~SerialReader() override;

    // Starts the worker (connect to the signals first).
    void start();
    void stop();

signals:
    void blockRead(const QByteArray &block);
    void readFailed(const QString &error);
    void stopped();

private:
    void onWorkerFinished();

    std::shared_ptr<std::atomic<bool>> m_stopRequested;
    QThread *m_thread = nullptr;
    bool m_started = false;
    bool m_workerDone = false;
    bool m_stopCalled = false;
};
