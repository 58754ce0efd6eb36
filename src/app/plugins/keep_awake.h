#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

// Keeps the display from blanking while a screen that the user watches is open. Asking twice
// holds one request; releasing without a request does nothing. Failures are logged, never raised:
// the screen works on without it.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    virtual void acquire() = 0;
    virtual void release() = 0;
    virtual bool isHeld() const = 0;
};

// The desktop's answer: the freedesktop screensaver's Inhibit and UnInhibit over the session
// bus. The calls are asynchronous; with no session bus or no screensaver service the failure
// is written to the log and the request is dropped.
class ScreenSaverKeepAwake final : public QObject, public KeepAwake {
    Q_OBJECT
public:
    using BusLookup = std::function<QDBusConnection()>;
    // `bus`: the bus to call (tests pass a private one); the session bus by default.
    explicit ScreenSaverKeepAwake(BusLookup bus = {}, QObject *parent = nullptr);
    ~ScreenSaverKeepAwake() override;

    void acquire() override;
    void release() override;
    bool isHeld() const override { return m_wanted; }
    // The screensaver's cookie of the granted request (0 while none is granted).
    uint cookie() const { return m_cookie; }

    // The process-wide instance.
    static ScreenSaverKeepAwake &instance();

signals:
    // An Inhibit call finished: granted or refused (the reason is already logged).
    void inhibitFinished(bool granted);
    void uninhibitFinished(bool ok);

private:
    void sendUninhibit(uint cookie);

    BusLookup m_bus;
    bool m_wanted = false;
    bool m_pending = false;
    uint m_cookie = 0;
};
