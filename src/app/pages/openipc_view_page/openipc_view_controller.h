#pragma once

#include <QtQml/qqmlregistration.h>

#include "plugins/openipc_view_state.h"
#include "widgets/dialogs/openipc_settings_state.h"

#include <reactive/observable.h>
#include <reactive/scheduler.h>

// The OpenIPC page (route "/openipc_view"): its video view, start and stop, the USB check and the
// link settings dialog. Without a native view (the desktop) the commands send nothing, but the
// start and stop buttons still follow isPlaying.
class OpenipcViewController : public OpenipcSettingsHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(OpenipcViewState *view READ view CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    static constexpr int kUsbCheckDelayMs = 500;

    // The view given (the platform's own when none).
    explicit OpenipcViewController(OpenipcViewState *view = nullptr, QObject *parent = nullptr);
    ~OpenipcViewController() override;

    OpenipcViewState *view() const { return m_view; }
    bool isPlaying() const { return m_isPlaying; }

    // Checks the USB devices half a second after the start.
    void onStart();
    // The page goes: its view stops the video.
    void onClose();

    Q_INVOKABLE void startVideo();
    Q_INVOKABLE void stopVideo();
    Q_INVOKABLE void checkUsbDevices();

signals:
    void isPlayingChanged();

private:
    void setPlaying(bool v);

    OpenipcViewState *m_view;
    sv::TimerHandle m_usbTimer;
    sv::Observable<bool> m_isPlaying{false};
};
