#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens a web address in the system's browser. Only http and https addresses with a host are
// opened; anything else (a file, a custom scheme, a malformed text) is refused without asking the
// system.
//
// The system call is one function that tests replace for a scope with ScopedOpener, so no test
// starts a browser.
class UrlOpenerUtil {
public:
    // What hands an address to the system; true when the system took it.
    using Opener = std::function<bool(const QUrl &url)>;

    // A valid http or https address with a host.
    static bool canOpen(const QUrl &url);
    static bool canOpen(const QString &url) { return canOpen(QUrl(url, QUrl::StrictMode)); }

    // canOpen(), then the opener (QDesktopServices::openUrl unless replaced). False when the
    // address is refused, the opener fails or throws.
    static bool open(const QUrl &url);
    static bool open(const QString &url) { return open(QUrl(url, QUrl::StrictMode)); }
    // As open(), through `opener` instead (a service handed its own; the current one when empty).
    static bool open(const QUrl &url, const Opener &opener);

    // Replaces the opener while it lives (tests); the previous one comes back afterwards.
    class ScopedOpener {
    public:
        explicit ScopedOpener(Opener opener);
        ~ScopedOpener();
        ScopedOpener(const ScopedOpener &) = delete;
        ScopedOpener &operator=(const ScopedOpener &) = delete;

    private:
        Opener m_previous;
    };
};
