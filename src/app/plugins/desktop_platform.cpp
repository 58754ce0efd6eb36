#include "desktop_platform.h"

#include "platform_channel.h"

namespace {
bool g_wakeLock = false;
} // namespace

bool DesktopPlatform::setLandscapeOnly(QString *) { return true; }

bool DesktopPlatform::setImmersiveSticky(QString *) { return true; }

void DesktopPlatform::setSystemOverlayStyle() {}

bool DesktopPlatform::setHighestRefreshRate(QString *error) {
    const ChannelResult r = PlatformChannel(QStringLiteral("display/refresh_rate")).invokeMethod(QStringLiteral("setHighRefreshRate"));
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

bool DesktopPlatform::setWakeLock(bool on) {
    // A desktop session does not blank the screen of a focused full-size window the way a phone
    // does; the flag is kept so the flight screen can query and switch it.
    g_wakeLock = on;
    return true;
}

bool DesktopPlatform::wakeLockEnabled() { return g_wakeLock; }

QString DesktopPlatform::crashReportInit() { return QStringLiteral("当前平台不支持"); }
