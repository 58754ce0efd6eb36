/*
 * Gives QML tests a connection page state on a harness whose ports, Bluetooth devices and connect
 * results the test decides. install() comes first: pageState() returns null without a harness, and
 * the methods that set up ports, links or devices use it unchecked. The USB answers go through
 * PlatformChannel instead and need no harness.
 */
#include "link_fixture.h"

#include "plugins/platform_channel.h"
#include "plugins/usb_plugin.h"
#include "utils/storage_util.h"

LinkFixture::LinkFixture(QObject *parent) : QObject(parent) {}

LinkFixture::~LinkFixture() {
    // The page states were built on the harness's environment, so they are deleted while it still
    // exists.
    deletePageStates();
    uninstall();
}

void LinkFixture::install() {
    deletePageStates();
    m_harness = std::make_unique<pagetest::PageHarness>();
}

void LinkFixture::uninstall() {
    m_harness.reset();
    // The channel handler is not part of the harness, so without this an answer set by one test
    // would still reach the next.
    usbNoHandler();
}

QObject *LinkFixture::pageState() {
    if (!m_harness)
        return nullptr;
    auto *state = new ConnectionSettingsState(m_harness->environment(), this);
    m_pageStates << state;
    return state;
}

void LinkFixture::deletePageStates() {
    // A state that was already deleted elsewhere has left a null QPointer behind, and deleting
    // null does nothing.
    for (const QPointer<ConnectionSettingsState> &state : std::as_const(m_pageStates))
        delete state.data();
    m_pageStates.clear();
}

void LinkFixture::setPorts(const QStringList &names, bool held) {
    m_harness->ports = names;
    // When held, a listing stays open until answerPorts() completes it with the names stored at
    // that moment.
    m_harness->portsAtOnce = !held;
}

void LinkFixture::answerPorts() { m_harness->listing.complete(m_harness->ports); }

void LinkFixture::raiseLink(const QString &type) {
    static const QHash<QString, ConnectionType> kinds{{QStringLiteral("tcp"), ConnectionType::tcp},
                                                      {QStringLiteral("udp"), ConnectionType::udp},
                                                      {QStringLiteral("serial"), ConnectionType::serial},
                                                      {QStringLiteral("bluetooth"), ConnectionType::bluetooth}};
    // An unknown name becomes ConnectionType::none.
    m_harness->raiseLink(kinds.value(type, ConnectionType::none));
}

void LinkFixture::setAdapterOn(bool on) { m_harness->scanner->adapterOn = on; }

void LinkFixture::addDevice(const QString &name, int n, int rssi) { m_harness->addDevice(name, n, rssi); }

void LinkFixture::holdConnects(bool held) { m_harness->answerAtOnce = !held; }

void LinkFixture::answerConnect(bool ok) {
    // Without a transport, or with one already answered, the call does nothing, so an attempt is
    // not answered twice.
    if (pagetest::PendingTransport *t = m_harness->lastTransport(); t && t->pending())
        t->answer(ok);
}

void LinkFixture::setStoredBaudRate(int rate) { m_harness->state.setSerialBaudRate(rate); }

int LinkFixture::storedInt(const QString &key) const { return StorageUtil::getInt(key); }

QString LinkFixture::storedString(const QString &key) const { return StorageUtil::getString(key); }

void LinkFixture::usbAnswer(const QVariant &value) {
    // The lambda keeps its own copy of the value and gives it to every call, whatever the method,
    // until the handler is replaced.
    PlatformChannel::setHandler(UsbPlugin::channelName(),
                                [value](const QString &, const QVariant &) { return ChannelResult::success(value); });
}

void LinkFixture::usbPlatformError(const QString &code, const QString &message) {
    PlatformChannel::setHandler(UsbPlugin::channelName(), [code, message](const QString &, const QVariant &) {
        return ChannelResult::failure(code, message);
    });
}

void LinkFixture::usbNoHandler() { PlatformChannel::setHandler(UsbPlugin::channelName(), {}); }
