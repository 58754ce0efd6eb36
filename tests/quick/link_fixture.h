#pragma once

#include "app/pages/settings/page_harness.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

// The Qt Quick tests' hold on the link: a connection page created with `pageState()` as its
// controller works on the fixture's own ConnectionService with answerable transports, a fake
// Bluetooth scanner and a port listing the test answers. It also plays the native side of the USB
// channel. QML: `import Skyvane.Test` and the singleton LinkFixture.
class LinkFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(int navigatedBack READ navigatedBack)
    Q_PROPERTY(QObject *connectionState READ connectionState)

public:
    explicit LinkFixture(QObject *parent = nullptr);
    ~LinkFixture() override;

    int navigatedBack() const { return m_harness ? m_harness->navigatedBack : 0; }
    QObject *connectionState() const { return m_harness ? &m_harness->state : nullptr; }

    // A fresh link (idle, no ports, adapter on, connects answered at once); the page states made
    // before are deleted (their pages must be gone).
    Q_INVOKABLE void install();
    // Drops the link; page states stay until the next install (their pages may still show them).
    Q_INVOKABLE void uninstall();
    // A new connection page state on the installed link, for a page's `controller`.
    Q_INVOKABLE QObject *pageState();

    // The next port listings answer these names; held: they wait for answerPorts().
    Q_INVOKABLE void setPorts(const QStringList &names, bool held = false);
    Q_INVOKABLE void answerPorts();
    // "tcp", "udp", "serial" or "bluetooth": a link of that kind, up.
    Q_INVOKABLE void raiseLink(const QString &type);
    Q_INVOKABLE void setAdapterOn(bool on);
    Q_INVOKABLE void addDevice(const QString &name, int n, int rssi);
    // Connect attempts from now on wait for answerConnect().
    Q_INVOKABLE void holdConnects(bool held);
    Q_INVOKABLE void answerConnect(bool ok);
    Q_INVOKABLE void setStoredBaudRate(int rate);
    Q_INVOKABLE int storedInt(const QString &key) const;
    Q_INVOKABLE QString storedString(const QString &key) const;

    // The native side of "com.vantrel.skyvane/usb": an answer, a platform error, or none.
    Q_INVOKABLE void usbAnswer(const QVariant &value);
    Q_INVOKABLE void usbPlatformError(const QString &code, const QString &message);
    Q_INVOKABLE void usbNoHandler();

private:
    void deletePageStates();

    std::unique_ptr<pagetest::PageHarness> m_harness;
    QList<QPointer<ConnectionSettingsState>> m_pageStates;
};
