/*
 * Answers the platform requests of the start-up: some with fixed results, the refresh rate through
 * a method channel and the wake lock through the shared screensaver object.
 */
#include "desktop_platform.h"

#include "keep_awake.h"
#include "platform_channel.h"

bool DesktopPlatform::setLandscapeOnly(QString *) { return true; }

bool DesktopPlatform::setImmersiveSticky(QString *) { return true; }

void DesktopPlatform::setSystemOverlayStyle() {}

bool DesktopPlatform::setHighestRefreshRate(QString *error) {
    const ChannelResult r =
        PlatformChannel(QStringLiteral("display/refresh_rate")).invokeMethod(QStringLiteral("setHighRefreshRate"));
    // A null error pointer means the caller does not want the text; on success the string is left
    // untouched.
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

bool DesktopPlatform::setWakeLock(bool on) {
    // The desktop's screensaver inhibit; a failure is logged there and the run goes on.
    if (on)
        ScreenSaverKeepAwake::instance().acquire();
    else
        ScreenSaverKeepAwake::instance().release();
    // The screensaver's reply arrives later, so this result cannot tell whether the lock was
    // granted.
    return true;
}

bool DesktopPlatform::wakeLockEnabled() { return ScreenSaverKeepAwake::instance().isHeld(); }

QString DesktopPlatform::crashReportInit() { return QStringLiteral("当前平台不支持"); }
