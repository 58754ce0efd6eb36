#pragma once

// A scripted stand-in for libserialport behind SerialPortApi. The test thread scripts and reads
// it; the transport's reader worker waits and reads on its own thread, so the input side and the
// counters it touches are guarded.

#include "services/connection/serial_port_api.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

class FakeSerialPort final : public SerialPort, public std::enable_shared_from_this<FakeSerialPort> {
public:
    FakeSerialPort(QString name, QString description, QString manufacturer)
        : m_name(std::move(name)), m_description(std::move(description)), m_manufacturer(std::move(manufacturer)) {}

    // --- script (event loop side) ---
    QStringList openErrors;         // each failing open takes the next one; none left: open works
    QString configError;            // applyConfig fails with it
    QString readConfigError;        // readConfig fails with it
    QString waiterError;            // newEventWaiter fails with it
    std::deque<qint64> writeLimits; // per write: most bytes taken (-1 fails); none left: all taken
    bool stalled = false;           // once the limits are used up: takes nothing
    QString writeError = QStringLiteral("Input/output error");

    // --- observations (event loop side) ---
    int openCalls = 0;
    int closeCalls = 0;
    int appliedBaud = 0;
    int readConfigCalls = 0;
    int writeCalls = 0;
    QByteArray written;

    // --- input side (any thread) ---
    void push(const QByteArray &block) {
        std::lock_guard lock(m_mutex);
        m_input.push_back(block);
        m_wake.notify_all();
    }
    void failReads(const QString &error) {
        std::lock_guard lock(m_mutex);
        m_readError = error;
        m_wake.notify_all();
    }
    // The device vanished: the handle is no longer valid.
    void unplug() { m_unplugged = true; }
    int blocksTaken() const { return m_blocksTaken.load(); }

    // --- SerialPort ---
    QString name() const override { return m_name; }
    QString description() const override { return m_description; }
    QString usbManufacturer() const override { return m_manufacturer; }

    bool open(QString *error) override {
        ++openCalls;
        if (!openErrors.isEmpty()) {
            *error = openErrors.takeFirst();
            return false;
        }
        m_open = true;
        return true;
    }
    void close() override {
        ++closeCalls;
        m_open = false;
    }
    bool isOpen() const override { return m_open && !m_unplugged; }

    bool applyConfig(int baudRate, QString *error) override {
        if (!configError.isEmpty()) {
            *error = configError;
            return false;
        }
        appliedBaud = baudRate;
        return true;
    }
    bool readConfig(QString *error) override {
        ++readConfigCalls;
        if (!readConfigError.isEmpty()) {
            *error = readConfigError;
            return false;
        }
        return true;
    }

    qint64 inputWaiting(QString *error) override {
        std::lock_guard lock(m_mutex);
        if (!m_readError.isEmpty()) {
            *error = m_readError;
            return -1;
        }
        return m_input.empty() ? 0 : m_input.front().size();
    }
    qint64 read(char *buffer, qint64 size, QString *error) override {
        std::lock_guard lock(m_mutex);
        if (!m_readError.isEmpty()) {
            *error = m_readError;
            return -1;
        }
        if (m_input.empty())
            return 0;
        QByteArray &front = m_input.front();
        const qint64 n = std::min<qint64>(size, front.size());
        std::copy_n(front.constData(), n, buffer);
        front.remove(0, n);
        if (front.isEmpty()) {
            m_input.pop_front();
            ++m_blocksTaken;
        }
        return n;
    }
    qint64 write(const char *data, qint64 size, QString *error) override {
        ++writeCalls;
        qint64 limit = size;
        if (!writeLimits.empty()) {
            limit = writeLimits.front();
            writeLimits.pop_front();
        } else if (stalled) {
            limit = 0;
        }
        if (limit < 0) {
            *error = writeError;
            return -1;
        }
        const qint64 taken = std::min(limit, size);
        written.append(data, taken);
        return taken;
    }

    std::unique_ptr<SerialEventWaiter> newEventWaiter(QString *error) override {
        if (!waiterError.isEmpty()) {
            *error = waiterError;
            return nullptr;
        }
        return std::make_unique<Waiter>(shared_from_this());
    }

private:
    class Waiter final : public SerialEventWaiter {
    public:
        explicit Waiter(std::shared_ptr<FakeSerialPort> port) : m_port(std::move(port)) {}
        // Wakes for input or an error; otherwise returns after a short slice of the timeout,
        // so a stopped reader ends quickly.
        bool wait(int timeoutMs, QString *) override {
            std::unique_lock lock(m_port->m_mutex);
            m_port->m_wake.wait_for(lock, std::chrono::milliseconds(std::min(timeoutMs, 20)),
                                    [&] { return !m_port->m_input.empty() || !m_port->m_readError.isEmpty(); });
            return true;
        }

    private:
        std::shared_ptr<FakeSerialPort> m_port;
    };

    QString m_name;
    QString m_description;
    QString m_manufacturer;
    bool m_open = false;
    std::atomic<bool> m_unplugged{false};
    std::atomic<int> m_blocksTaken{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_input;
    QString m_readError;
};

class FakeSerialApi final : public SerialPortApi {
public:
    // Adds a port the system knows; listed unless told otherwise.
    std::shared_ptr<FakeSerialPort> add(const QString &name, const QString &description = {},
                                        const QString &manufacturer = {}, bool listed = true) {
        auto port = std::make_shared<FakeSerialPort>(name, description, manufacturer);
        m_ports[name] = port;
        if (listed)
            this->listed.append(name);
        return port;
    }

    QStringList listed;
    QString listError;

    bool listPorts(QStringList *names, QString *error) override {
        if (!listError.isEmpty()) {
            *error = listError;
            return false;
        }
        *names = listed;
        return true;
    }
    std::shared_ptr<SerialPort> portByName(const QString &name, QString *error) override {
        const auto it = m_ports.find(name);
        if (it == m_ports.end()) {
            *error = QStringLiteral("Device not found");
            return nullptr;
        }
        return it->second;
    }

private:
    std::map<QString, std::shared_ptr<FakeSerialPort>> m_ports;
};
