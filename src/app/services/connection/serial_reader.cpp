#include "serial_reader.h"

#include <QThread>

namespace {

void readLoop(SerialReader *reader, SerialPort &port, SerialEventWaiter &waiter, const std::atomic<bool> &stop) {
    QString error;
    while (!stop.load()) {
        if (!waiter.wait(SerialReader::waitMs, &error)) {
            emit reader->readFailed(error);
            return;
        }
        if (stop.load())
            return;
        const qint64 waiting = port.inputWaiting(&error);
        if (waiting < 0) {
            emit reader->readFailed(error);
            return;
        }
        if (waiting == 0)
            continue;
        QByteArray block(waiting, Qt::Uninitialized);
        const qint64 got = port.read(block.data(), waiting, &error);
        if (got < 0) {
            emit reader->readFailed(error);
            return;
        }
        if (got > 0) {
            block.truncate(got);
            emit reader->blockRead(block);
        }
    }
}

} // namespace

SerialReader::SerialReader(std::shared_ptr<SerialPort> port, std::unique_ptr<SerialEventWaiter> waiter)
    : m_stopRequested(std::make_shared<std::atomic<bool>>(false)) {
    // The worker owns what it touches; the signals it emits on this object are queued to the
    // event loop, and this object outlives the worker (it is deleted only after the worker ended).
    std::shared_ptr<SerialEventWaiter> sharedWaiter(std::move(waiter));
    m_thread = QThread::create([this, port = std::move(port), sharedWaiter, stop = m_stopRequested] {
        readLoop(this, *port, *sharedWaiter, *stop);
    });
    m_thread->setObjectName(QStringLiteral("SerialReader"));
    QObject::connect(m_thread, &QThread::finished, this, &SerialReader::onWorkerFinished, Qt::QueuedConnection);
}

void SerialReader::start() {
    m_started = true;
    m_thread->start();
}

SerialReader::~SerialReader() {
    m_stopRequested->store(true);
    if (m_thread->isRunning())
        m_thread->wait();
    delete m_thread;
}

void SerialReader::stop() {
    if (m_stopCalled)
        return;
    m_stopCalled = true;
    m_stopRequested->store(true);
    if (m_workerDone || !m_started) {
        emit stopped();
        deleteLater();
    }
}

void SerialReader::onWorkerFinished() {
    m_workerDone = true;
    m_thread->wait(); // returns at once: the thread is past its last instruction of ours
    if (m_stopCalled) {
        emit stopped();
        deleteLater();
    }
}
