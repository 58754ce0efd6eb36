#include "url_opener_util.h"

#include <QDesktopServices>

UrlOpenerUtil::UrlOpenerUtil(Launcher launcher) : m_launcher(std::move(launcher)) {
    if (!m_launcher)
        m_launcher = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

bool UrlOpenerUtil::canLaunch(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool UrlOpenerUtil::launch(const QUrl &url) const { return canLaunch(url) && m_launcher(url); }
