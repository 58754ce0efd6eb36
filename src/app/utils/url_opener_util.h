#pragma once

#include <QUrl>

#include <functional>

// Opens web addresses in the system browser. Only a valid http or https address with a host can
// be opened; anything else (a file, a custom scheme, a broken text) is refused without asking the
// desktop. The desktop call can be replaced, so tests never start a browser.
class UrlOpenerUtil {
public:
    using Launcher = std::function<bool(const QUrl &)>;

    // launcher: the desktop's opener (QDesktopServices::openUrl) when not given.
    explicit UrlOpenerUtil(Launcher launcher = {});

    static bool canLaunch(const QUrl &url);
    // False when the address cannot be opened or the desktop refused it.
    bool launch(const QUrl &url) const;

private:
    Launcher m_launcher;
};
