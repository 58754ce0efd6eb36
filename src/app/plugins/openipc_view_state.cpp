/*
 * Sends the video view's commands over an optional method channel. Each command passes through
 * call(), which is the one place that checks for an absent channel or a disposed view and logs a
 * failure. The destructor ends in dispose(), so the stop command is sent even if the owner did not
 * dispose of the view.
 */
#include "openipc_view_state.h"

#include "utils/log_util.h"

#include <QVariantMap>

namespace {
std::optional<PlatformChannel> platformChannel() {
    // Looked up once, at construction: a handler registered later does not give an existing object
    // a channel.
    if (!PlatformChannel::hasHandler(OpenipcViewState::channelName()))
        return std::nullopt;
    return PlatformChannel(OpenipcViewState::channelName());
}
} // namespace

OpenipcViewState::OpenipcViewState(QObject *parent) : OpenipcViewState(platformChannel(), parent) {}

OpenipcViewState::OpenipcViewState(std::optional<PlatformChannel> channel, QObject *parent)
    : QObject(parent), m_channel(std::move(channel)) {}

OpenipcViewState::~OpenipcViewState() { dispose(); }

void OpenipcViewState::startVideo() { call(QStringLiteral("startVideo"), {}, QStringLiteral("启动视频失败: ")); }

void OpenipcViewState::stopVideo() { call(QStringLiteral("stopVideo"), {}, QStringLiteral("停止视频失败: ")); }

void OpenipcViewState::checkUsbDevices() {
    call(QStringLiteral("checkUsbDevices"), {}, QStringLiteral("检查USB设备失败: "));
}

void OpenipcViewState::startWfbWithSettings(int channel, int bandwidth) {
    const QVariantMap arguments{{QStringLiteral("channel"), channel}, {QStringLiteral("bandwidth"), bandwidth}};
    call(QStringLiteral("startWfbWithSettings"), arguments, QStringLiteral("应用WFB设置失败: "));
}

void OpenipcViewState::dispose() {
    if (m_disposed)
        return;
    // The stop has to go out before the flag is set, because call() drops everything once
    // m_disposed is true.
    stopVideo();
    m_disposed = true;
}

void OpenipcViewState::call(const QString &method, const QVariant &arguments, const QString &failurePrefix) {
    if (!m_channel || m_disposed)
        return;
    const ChannelResult result = m_channel->invokeMethod(method, arguments);
    if (!result.ok)
        LogUtil::d(failurePrefix + result.error);
}
