#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// Named method channels between the application library and the platform layers the launcher
// registers. A call on a channel with no handler fails with a "missing plugin" error, which is
// what a desktop without that native side answers.
struct ChannelResult {
    bool ok = false;
    QVariant value;
    QString error;
    // Set when the native side itself reported the failure (a platform error with a code; its
    // message is `error`); false for a failure of the channel layer, such as a missing handler.
    bool platformError = false;
    QString code;

    static ChannelResult success(const QVariant &value) { return {true, value, {}, false, {}}; }
    static ChannelResult failure(const QString &code, const QString &message) {
        return {false, {}, message, true, code};
    }
};

class PlatformChannel {
public:
    using Handler = std::function<ChannelResult(const QString &method, const QVariant &arguments)>;

    explicit PlatformChannel(QString name) : m_name(std::move(name)) {}
    const QString &name() const { return m_name; }

    ChannelResult invokeMethod(const QString &method, const QVariant &arguments = {}) const;

    // Installs (or with an empty handler removes) the native side of a channel.
    static void setHandler(const QString &channel, Handler handler);
    static bool hasHandler(const QString &channel);

private:
    QString m_name;
};

// The platform layers the launcher registers, by name, in registration order.
class PluginRegistry {
public:
    static void registerPlugin(const QString &name);
    static QStringList registeredPlugins();
};
