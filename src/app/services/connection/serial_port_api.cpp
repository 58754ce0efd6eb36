/*
 * Puts libserialport behind the port interfaces. LibSerialPortApi finds ports and wraps a found
 * handle in a LibSerialPort, which can in turn create a LibEventWaiter to wait on it; each of
 * these two wrappers frees its library object in its destructor. Fallible library calls mostly go
 * through check or countOrError, which turn a negative result into text for the caller. A port has
 * to be opened before it is configured, read, written or given a waiter.
 */
#include "serial_port_api.h"

#include <libserialport.h>

namespace {

// The text of a failed libserialport call; the system's message for SP_ERR_FAIL.
QString errorText(sp_return code) {
    // Has to run straight after the failed call and on the same thread: for SP_ERR_FAIL both code
    // and message come from the system's last error, which a later call can replace. The library
    // allocates the message, so it is copied into a QString before being freed.
    switch (code) {
        case SP_ERR_FAIL: {
            const int systemCode = sp_last_error_code();
            char *message = sp_last_error_message();
            const QString text = QString::fromLocal8Bit(message).trimmed();
            sp_free_error_message(message);
            return QStringLiteral("%1 (%2)").arg(text).arg(systemCode);
        }
        case SP_ERR_ARG: return QStringLiteral("invalid argument (SP_ERR_ARG)");
        case SP_ERR_MEM: return QStringLiteral("out of memory (SP_ERR_MEM)");
        case SP_ERR_SUPP: return QStringLiteral("not supported (SP_ERR_SUPP)");
        case SP_OK: break;
    }
    return QString();
}

// libserialport reports errors as negative values, so zero and positive results both pass. On
// success *error keeps its old text; a null error only drops the text.
bool check(sp_return code, QString *error) {
    if (code >= SP_OK)
        return true;
    if (error)
        *error = errorText(code);
    return false;
}

// Count and error share one number: 12 means 12 bytes, 0 means none, and a negative code goes back
// unchanged with its text in *error.
qint64 countOrError(sp_return result, QString *error) {
    if (result < SP_OK && error)
        *error = errorText(result);
    return result;
}

class LibEventWaiter final : public SerialEventWaiter {
public:
    explicit LibEventWaiter(sp_event_set *set) : m_set(set) {}
    ~LibEventWaiter() override { sp_free_event_set(m_set); }

    bool wait(int timeoutMs, QString *error) override {
        // sp_wait also returns SP_OK when the time runs out, so true does not promise input; the
        // reader asks inputWaiting next. A timeout of 0 would wait without limit.
        return check(sp_wait(m_set, static_cast<unsigned int>(timeoutMs)), error);
    }

private:
    sp_event_set *m_set;
};

class LibSerialPort final : public SerialPort {
public:
    explicit LibSerialPort(sp_port *port) : m_port(port) {}
    ~LibSerialPort() override {
        // The system handle has to be closed before sp_free_port releases the structure that holds
        // it.
        close();
        sp_free_port(m_port);
    }

    QString name() const override { return QString::fromLocal8Bit(sp_get_port_name(m_port)); }
    QString description() const override { return QString::fromLocal8Bit(sp_get_port_description(m_port)); }
    QString usbManufacturer() const override { return QString::fromLocal8Bit(sp_get_port_usb_manufacturer(m_port)); }

    bool open(QString *error) override {
        if (!check(sp_open(m_port, SP_MODE_READ_WRITE), error))
            return false;
        m_open = true;
        return true;
    }
    void close() override {
        if (m_open)
            sp_close(m_port);
        m_open = false;
    }
    bool isOpen() const override {
        int handle = -1;
        return m_open && sp_get_port_handle(m_port, &handle) == SP_OK && handle >= 0;
    }

    bool applyConfig(int baudRate, QString *error) override {
        sp_port_config *config = nullptr;
        if (!check(sp_new_config(&config), error))
            return false;
        // The settings are gathered in config and reach the device only through the last call,
        // sp_set_config. The first failure skips the rest, so *error describes that step, and a
        // failure before the last call leaves the port's settings as they were.
        const bool ok = check(sp_set_config_baudrate(config, baudRate), error) &&
                        check(sp_set_config_bits(config, 8), error) &&
                        check(sp_set_config_stopbits(config, 1), error) &&
                        check(sp_set_config_parity(config, SP_PARITY_NONE), error) &&
                        check(sp_set_config_flowcontrol(config, SP_FLOWCONTROL_NONE), error) &&
                        check(sp_set_config(m_port, config), error);
        sp_free_config(config);
        return ok;
    }
    bool readConfig(QString *error) override {
        sp_port_config *config = nullptr;
        if (!check(sp_new_config(&config), error))
            return false;
        // Only the success of the query counts; the values are freed unread.
        const bool ok = check(sp_get_config(m_port, config), error);
        sp_free_config(config);
        return ok;
    }

    qint64 inputWaiting(QString *error) override { return countOrError(sp_input_waiting(m_port), error); }
    qint64 read(char *buffer, qint64 size, QString *error) override {
        return countOrError(sp_nonblocking_read(m_port, buffer, static_cast<size_t>(size)), error);
    }
    qint64 write(const char *data, qint64 size, QString *error) override {
        return countOrError(sp_nonblocking_write(m_port, data, static_cast<size_t>(size)), error);
    }

    std::unique_ptr<SerialEventWaiter> newEventWaiter(QString *error) override {
        sp_event_set *set = nullptr;
        if (!check(sp_new_event_set(&set), error))
            return nullptr;
        // On failure the set is freed by hand because no LibEventWaiter owns it yet. The cast is
        // needed since C++ makes the combination of two enum values an int.
        if (!check(sp_add_port_events(set, m_port, static_cast<sp_event>(SP_EVENT_RX_READY | SP_EVENT_ERROR)), error)) {
            sp_free_event_set(set);
            return nullptr;
        }
        return std::make_unique<LibEventWaiter>(set);
    }

private:
    sp_port *m_port;
    bool m_open = false;
};

class LibSerialPortApi final : public SerialPortApi {
public:
    bool listPorts(QStringList *names, QString *error) override {
        sp_port **list = nullptr;
        if (!check(sp_list_ports(&list), error))
            return false;
        // Cleared only once the listing has succeeded, so a failure leaves the caller's list
        // alone. The library's array ends with a null pointer, and the names are copied before the
        // array is freed.
        names->clear();
        for (sp_port **it = list; *it; ++it)
            names->append(QString::fromLocal8Bit(sp_get_port_name(*it)));
        sp_free_port_list(list);
        return true;
    }

    std::shared_ptr<SerialPort> portByName(const QString &name, QString *error) override {
        sp_port *port = nullptr;
        if (!check(sp_get_port_by_name(name.toLocal8Bit().constData(), &port), error))
            return nullptr;
        // The caller of sp_get_port_by_name owns the handle; from here ~LibSerialPort frees it
        // when the last shared_ptr goes.
        return std::make_shared<LibSerialPort>(port);
    }
};

} // namespace

std::shared_ptr<SerialPortApi> SerialPortApi::system() {
    static const std::shared_ptr<SerialPortApi> api = std::make_shared<LibSerialPortApi>();
    return api;
}
