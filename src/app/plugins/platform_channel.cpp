/*
 * Keeps two process-wide tables, the handlers by channel name and the list of plugin names. A
 * PlatformChannel holds just its name, and each call looks the handler up again, so replacing or
 * removing a handler affects channel objects that already exist.
 */
#include "platform_channel.h"

#include <QHash>
#include <QStringList>

namespace {
QHash<QString, PlatformChannel::Handler> &handlers() {
    static QHash<QString, PlatformChannel::Handler> h;
    return h;
}
QStringList &plugins() {
    static QStringList p;
    return p;
}
} // namespace

ChannelResult PlatformChannel::invokeMethod(const QString &method, const QVariant &arguments) const {
    const auto it = handlers().constFind(m_name);
    if (it == handlers().constEnd() || !*it)
        return {false,
                {},
                QStringLiteral("MissingPluginException(No implementation found for method %1 on channel %2)")
                    .arg(method, m_name)};
    // The handler runs synchronously in the caller, which waits for its result.
    return (*it)(method, arguments);
}

void PlatformChannel::setHandler(const QString &channel, Handler handler) {
    if (handler)
        handlers().insert(channel, std::move(handler));
    else
        handlers().remove(channel);
}

bool PlatformChannel::hasHandler(const QString &channel) { return handlers().contains(channel); }

void PluginRegistry::registerPlugin(const QString &name) {
    // A name registered again keeps its first position.
    if (!plugins().contains(name))
        plugins() << name;
}

QStringList PluginRegistry::registeredPlugins() { return plugins(); }
