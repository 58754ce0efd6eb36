#pragma once

#include "plugins/platform_channel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The state of one OpenIPC video view: the method channel to the native view that receives the
// camera over the WFB link, when the platform has one. The desktop launcher registers no native
// view, so there the channel stays absent, the view shows a fixed notice and every command
// returns at once without sending anything. A failed call is logged and never thrown.
class OpenipcViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its controller")
    Q_PROPERTY(bool hasNativeView READ hasNativeView CONSTANT)

public:
    static QString channelName() { return QStringLiteral("com.vantrel.skyvane/openipc_view"); }

    // The channel when the platform registered the native view, else none.
    explicit OpenipcViewState(QObject *parent = nullptr);
    OpenipcViewState(std::optional<PlatformChannel> channel, QObject *parent = nullptr);
    ~OpenipcViewState() override;

    bool hasNativeView() const { return m_channel.has_value(); }

    void startVideo();
    void stopVideo();
    void checkUsbDevices();
    void startWfbWithSettings(int channel, int bandwidth);
    // The view goes: its video is stopped; nothing is sent after that.
    void dispose();

private:
    void call(const QString &method, const QVariant &arguments, const QString &failurePrefix);

    std::optional<PlatformChannel> m_channel;
    bool m_disposed = false;
};
