#pragma once

#include <QString>

// What the start-up asks of the platform, as a desktop answers it: the window is always
// landscape and has no system bars, so orientation and immersive mode succeed without doing
// anything; the display keeps its own refresh rate and there is no crash-report client, so
// those calls fail and the caller logs and carries on.
class DesktopPlatform {
public:
    static bool setLandscapeOnly(QString *error);
    static bool setImmersiveSticky(QString *error);
    static void setSystemOverlayStyle();
    static bool setHighestRefreshRate(QString *error);
    static bool setWakeLock(bool on);
    static bool wakeLockEnabled();
    // The crash-report client's answer on this platform.
    static QString crashReportInit();
};
