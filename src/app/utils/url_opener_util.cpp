/*
 * Checks a web address and hands it to one opener function shared by the whole process. A refused
 * address, a false result or a std::exception from the opener ends in a log line and false.
 * ScopedOpener swaps the shared function, so nested scopes must end in the reverse order of their
 * creation.
 */
#include "url_opener_util.h"

#include "utils/log_util.h"

#include <QDesktopServices>

namespace {

// Built on first use and returned by reference, so that ScopedOpener can replace what later calls
// get.
UrlOpenerUtil::Opener &currentOpener() {
    static UrlOpenerUtil::Opener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

bool UrlOpenerUtil::canOpen(const QUrl &url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The empty Opener tests false in the other overload, which then falls back to currentOpener().
bool UrlOpenerUtil::open(const QUrl &url) { return open(url, Opener()); }

bool UrlOpenerUtil::open(const QUrl &url, const Opener &opener) {
    if (!canOpen(url)) {
        LogUtil::w(QStringLiteral("无法打开链接: ") + url.toString());
        return false;
    }
    try {
        if ((opener ? opener : currentOpener())(url))
            return true;
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("打开链接失败: ") + url.toString() + QStringLiteral(" ") +
                   QString::fromUtf8(e.what()));
        return false;
    }
    LogUtil::w(QStringLiteral("打开链接失败: ") + url.toString());
    return false;
}

UrlOpenerUtil::ScopedOpener::ScopedOpener(Opener opener) : m_previous(std::move(currentOpener())) {
    currentOpener() = std::move(opener);
}

UrlOpenerUtil::ScopedOpener::~ScopedOpener() { currentOpener() = std::move(m_previous); }
