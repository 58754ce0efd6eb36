/*
 * Holds at most one screensaver inhibition over D-Bus, using three fields: m_wanted is what the
 * caller asked for, m_pending marks an Inhibit call without a reply, and m_cookie is the granted
 * request. acquire() sends the call and its reply handler settles the result against m_wanted,
 * which may have changed meanwhile. release() gives back a cookie it already has and otherwise
 * leaves that to the handler.
 */
#include "keep_awake.h"

#include "utils/log_util.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

void logFailure(const QString &text) { LogUtil::w(QStringLiteral("保持屏幕常亮失败: ") + text); }
} // namespace

ScreenSaverKeepAwake::ScreenSaverKeepAwake(BusLookup bus, QObject *parent)
    : QObject(parent), m_bus(bus ? std::move(bus) : BusLookup([] { return QDBusConnection::sessionBus(); })) {}

ScreenSaverKeepAwake::~ScreenSaverKeepAwake() {
    // The session bus drops a client's inhibitions when the client goes away; a cookie still
    // held here is given back anyway, without waiting for the answer.
    if (m_cookie != 0)
        sendUninhibit(m_cookie);
}

ScreenSaverKeepAwake &ScreenSaverKeepAwake::instance() {
    // Allocated once and never deleted, so its destructor does not run during static destruction
    // at exit.
    static auto *keepAwake = new ScreenSaverKeepAwake();
    return *keepAwake;
}

void ScreenSaverKeepAwake::acquire() {
    if (m_wanted)
        return;
    // Stays set when the call fails, so a further acquire() sends nothing until release() has
    // cleared it.
    m_wanted = true;
    // Covers acquire, release, acquire before the first reply: the pending call then serves the
    // new request. A second Inhibit would bring a second cookie, and m_cookie has room for one.
    if (m_cookie != 0 || m_pending)
        return;
    QDBusConnection bus = m_bus();
    if (!bus.isConnected()) {
        logFailure(QStringLiteral("no session bus: ") + bus.lastError().message());
        emit inhibitFinished(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Skyvane") << QStringLiteral("Flight screen open");
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            logFailure(reply.error().name() + QStringLiteral(": ") + reply.error().message());
            emit inhibitFinished(false);
            return;
        }
        const uint cookie = reply.value();
        if (!m_wanted) {
            // Released while the request was on its way: give it back at once.
            sendUninhibit(cookie);
        } else {
            m_cookie = cookie;
        }
        // Reports that the screensaver granted the call, even when the cookie was given back just
        // above.
        emit inhibitFinished(true);
    });
}

void ScreenSaverKeepAwake::release() {
    if (!m_wanted)
        return;
    m_wanted = false;
    if (m_cookie == 0)
        return; // nothing granted yet; a pending grant is given back when it arrives
    const uint cookie = m_cookie;
    // Zero means no cookie is held, so clearing it lets the next acquire() send a new request and
    // keeps the destructor from returning this one twice.
    m_cookie = 0;
    sendUninhibit(cookie);
}

void ScreenSaverKeepAwake::sendUninhibit(uint cookie) {
    QDBusConnection bus = m_bus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    // The watcher is a child of this object: when the destructor sends the call, the watcher is
    // deleted with it and uninhibitFinished is not emitted.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            logFailure(w->error().name() + QStringLiteral(": ") + w->error().message());
        emit uninhibitFinished(!w->isError());
    });
}
