/*
 * Runs a serial link: opens the port, feeds the blocks of a SerialReader into handleData, polls
 * the port with a timer and writes frames, buffering what the port does not take at once. Read,
 * write and monitor failures all end in disconnect(), which first stops the reader and closes the
 * port only after the reader has reported that it stopped. m_readerGeneration separates signals of
 * the current reader from late ones, and m_disconnecting keeps writes out while the stop is under
 * way.
 */
#include "serial_connection.h"

#include "serial_reader.h"
#include "utils/log_util.h"

#include <exception>

SerialConnection::SerialConnection(QString portName, int baudRate, QObject *parent)
    : SerialConnection(std::move(portName), baudRate, SerialPortApi::system(), parent) {}

SerialConnection::SerialConnection(QString portName, int baudRate, std::shared_ptr<SerialPortApi> api, QObject *parent)
    : ConnectionInterface(parent), m_portName(std::move(portName)), m_baudRate(baudRate), m_api(std::move(api)) {}

SerialConnection::~SerialConnection() {
    m_monitorTimer.cancel();
    m_writeTimer.cancel();
    // A running reader keeps the port open until its worker has ended, then closes it.
    if (m_reader)
        m_reader->stop();
}

// The work is done before this returns, so the future is already finished. An exception counts as
// a failed connect and cleans up through disconnect().
QFuture<bool> SerialConnection::connect() {
    if (isConnected())
        return readyResult(true);
    try {
        return readyResult(connectDesktop());
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("串口连接失败：") + QString::fromUtf8(e.what()));
        disconnect();
        return readyResult(false);
    }
}

bool SerialConnection::connectDesktop() {
    QString error;
    m_port = m_api->portByName(m_portName, &error);

    QStringList listed;
    QString listError;
    // A failed listing is treated like a missing port, even if portByName returned one.
    if (!m_api->listPorts(&listed, &listError) || !listed.contains(m_portName)) {
        LogUtil::d(QStringLiteral("指定的串口不存在: ") + m_portName);
        m_port.reset();
        return false;
    }
    if (!m_port) {
        LogUtil::d(QStringLiteral("桌面平台串口连接错误: ") + error);
        return false;
    }

    // openWithFallback may lower this rate, so the configuration below must use it and not
    // m_baudRate.
    int rate = m_baudRate;
    if (!openWithFallback(&rate)) {
        m_port.reset();
        return false;
    }

    // A failure here does not end the connect; it only makes the monitor probe the device by
    // reading its configuration.
    m_configApplied = m_port->applyConfig(rate, &error);
    if (!m_configApplied) {
        LogUtil::d(QStringLiteral("配置串口参数失败: ") + error);
        LogUtil::d(QStringLiteral("使用默认配置继续..."));
    }
    m_activeBaudRate = rate;

    if (!startReader()) {
        m_port->close();
        m_port.reset();
        return false;
    }
    startConnectionMonitor();
    setConnected(true);
    return true;
}

// Opening takes no rate, so the second try differs by using a fresh port object; the lower rate
// reaches the device later through applyConfig. A configured rate at or below fallbackBaudRate
// gets no second try. *rate changes only when that try succeeds.
bool SerialConnection::openWithFallback(int *rate) {
    QString error;
    if (m_port->open(&error))
        return true;
    LogUtil::d(QStringLiteral("无法打开串口设备: ") + error);
    if (m_baudRate <= fallbackBaudRate)
        return false;

    LogUtil::d(QStringLiteral("尝试以较低的波特率重新连接..."));
    m_port->close();
    m_port = m_api->portByName(m_portName, &error);
    if (!m_port || !m_port->open(&error)) {
        LogUtil::d(QStringLiteral("以较低波特率重新连接失败: ") + error);
        return false;
    }
    *rate = fallbackBaudRate;
    return true;
}

bool SerialConnection::startReader() {
    QString error;
    std::unique_ptr<SerialEventWaiter> waiter = m_port->newEventWaiter(&error);
    if (!waiter) {
        LogUtil::d(QStringLiteral("创建串口读取器失败: ") + error);
        return false;
    }
    auto *reader = new SerialReader(m_port, std::move(waiter));
    // Blocks and errors already queued by a reader that was stopped since are not for this link.
    const int generation = ++m_readerGeneration;
    // If this reader started as generation 3, disconnect() moves the counter to 4 and its
    // remaining blocks no longer match.
    QObject::connect(reader, &SerialReader::blockRead, this, [this, generation](const QByteArray &block) {
        if (generation == m_readerGeneration)
            handleStreamData(block);
    });
    QObject::connect(reader, &SerialReader::readFailed, this, [this, generation](const QString &readError) {
        if (generation != m_readerGeneration)
            return;
        LogUtil::d(QStringLiteral("串口读取错误: ") + readError);
        disconnect();
    });
    // Set before the start, so a disconnect() triggered by the reader finds it and can stop it.
    m_reader = reader;
    reader->start();
    return true;
}

void SerialConnection::handleStreamData(const QByteArray &block) { handleData(block); }

void SerialConnection::startConnectionMonitor() {
    m_monitorTimer.cancel();
    m_monitorTimer = sv::Scheduler::current().periodic(monitorIntervalMs, this, [this] {
        if (isConnected())
            monitorDesktopConnection();
        else
            m_monitorTimer.cancel();
    });
}

void SerialConnection::monitorDesktopConnection() {
    if (!m_port || !m_port->isOpen()) {
        disconnect();
        return;
    }
    if (m_configApplied)
        return; // the configuration applied at connect stands for the device's
    QString error;
    // Without an applied configuration, a readable one is the sign that the device is still there.
    if (!m_port->readConfig(&error)) {
        LogUtil::d(QStringLiteral("串口设备已断开: ") + error);
        disconnect();
    }
}

// The future finishes normally even when the bytes are dropped or the write reports an error; only
// an exception makes it fail.
QFuture<void> SerialConnection::sendData(const QByteArray &bytes) {
    if (!readyToSend())
        return readyDone();
    try {
        if (!m_port || !m_port->isOpen() || m_disconnecting) {
            LogUtil::d(QStringLiteral("无法发送数据：串口未打开"));
            disconnect();
            return readyDone();
        }
        if (!m_pendingWrite.isEmpty()) {
            // Earlier bytes still wait for the port: this frame goes after them.
            if (m_pendingWrite.size() + bytes.size() > maxPendingWrite) {
                // Logged once until the buffer has drained. The frame is dropped whole, so no part
                // of it is sent.
                if (!m_overflowLogged)
                    LogUtil::d(QStringLiteral("串口发送缓冲已满，丢弃数据"));
                m_overflowLogged = true;
                return readyDone();
            }
            m_pendingWrite.append(bytes);
            return readyDone();
        }
        QString error;
        const qint64 written = m_port->write(bytes.constData(), bytes.size(), &error);
        if (written < 0) {
            LogUtil::d(QStringLiteral("串口写入数据失败: ") + error);
            disconnect();
            return readyDone();
        }
        // If the port takes 60 of 100 bytes, the other 40 wait for the timer. Later frames append
        // to them, which keeps the byte order and needs no second timer.
        if (written < bytes.size()) {
            m_pendingWrite = bytes.mid(written);
            m_writeTimer = sv::Scheduler::current().singleShot(writeRetryMs, this, [this] { writePending(); });
        }
        return readyDone();
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        LogUtil::d(QStringLiteral("串口发送数据失败：") + error);
        disconnect();
        return failedDone(error);
    }
}

void SerialConnection::writePending() {
    if (m_pendingWrite.isEmpty() || !isConnected() || !m_port || m_disconnecting)
        return;
    QString error;
    const qint64 written = m_port->write(m_pendingWrite.constData(), m_pendingWrite.size(), &error);
    if (written < 0) {
        LogUtil::d(QStringLiteral("串口写入数据失败: ") + error);
        disconnect();
        return;
    }
    // A write of 0 bytes removes nothing and is simply tried again after the next delay.
    m_pendingWrite.remove(0, written);
    if (m_pendingWrite.isEmpty()) {
        m_overflowLogged = false;
        return;
    }
    m_writeTimer = sv::Scheduler::current().singleShot(writeRetryMs, this, [this] { writePending(); });
}

QFuture<void> SerialConnection::disconnect() {
    // Repeated calls during a stop share the future of the first one.
    if (m_disconnecting)
        return m_disconnect.future();
    m_monitorTimer.cancel();
    m_writeTimer.cancel();
    m_pendingWrite.clear();
    m_overflowLogged = false;
    if (!m_reader) {
        finishDisconnect();
        return readyDone();
    }
    // The port is closed only once the reader's worker has left it.
    m_disconnecting = true;
    m_disconnect = Completer<void>();
    const QFuture<void> result = m_disconnect.future();
    SerialReader *reader = m_reader;
    m_reader = nullptr;
    // From here on the old reader's queued blocks and errors are ignored, so a late error cannot
    // start another disconnect.
    ++m_readerGeneration;
    // Connected before stop() is called, so the signal that closes the port is not missed.
    QObject::connect(reader, &SerialReader::stopped, this, &SerialConnection::finishDisconnect);
    reader->stop();
    return result;
}

// Reached directly when there is no reader, otherwise from its stopped signal. The port is closed
// and released before setConnected(false), and the future completes last, so whoever waits on it
// finds the link fully down.
void SerialConnection::finishDisconnect() {
    if (m_port)
        m_port->close();
    m_port.reset();
    m_configApplied = false;
    m_disconnecting = false;
    setConnected(false);
    m_disconnect.complete();
}
