/*
 * Checks which texts UrlOpenerUtil accepts as web addresses and how it reports the outcome of
 * opening them. A ScopedOpener replaces the system call for as long as it lives, so no browser
 * starts and the tests can count or fail the calls.
 */
#include "utils/url_opener_util.h"

#include <gtest/gtest.h>

#include <QList>

#include <stdexcept>

TEST(UrlOpenerUtil, OnlyWebAddressesWithAHostReachTheSystem) {
    struct Case {
        const char *url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/docs/simple.html", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/file", false},
        {"https://", false},
        {"example.org/docs", false},
        {"", false},
        {"http://exa mple.org", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        QList<QUrl> opened;
        UrlOpenerUtil::ScopedOpener fake([&](const QUrl &url) {
            opened << url;
            return true;
        });
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(UrlOpenerUtil::canOpen(url), c.opens);
        EXPECT_EQ(UrlOpenerUtil::open(url), c.opens);
        // A rejected address must not reach the opener at all; a false result alone would not show
        // that.
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
}

TEST(UrlOpenerUtil, AFailingOrThrowingSystemCallIsAFailure) {
    {
        UrlOpenerUtil::ScopedOpener fake([](const QUrl &) { return false; });
        EXPECT_FALSE(UrlOpenerUtil::open(QStringLiteral("https://example.org")));
    }
    {
        // The exception must be turned into false inside open; if it escaped, the test would fail.
        UrlOpenerUtil::ScopedOpener fake([](const QUrl &) -> bool { throw std::runtime_error("no browser"); });
        EXPECT_FALSE(UrlOpenerUtil::open(QStringLiteral("https://example.org")));
    }
}

TEST(UrlOpenerUtil, TheReplacedOpenerComesBackAfterItsScope) {
    int outer = 0;
    int inner = 0;
    // The comma expression counts the call and then reports success.
    UrlOpenerUtil::ScopedOpener a([&](const QUrl &) { return ++outer, true; });
    {
        UrlOpenerUtil::ScopedOpener b([&](const QUrl &) { return ++inner, true; });
        UrlOpenerUtil::open(QStringLiteral("https://example.org"));
    }
    // With b gone this call reaches a again, so each counter ends at 1. Had b reset to the system
    // opener instead, outer would stay 0.
    UrlOpenerUtil::open(QStringLiteral("https://example.org"));
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 1);
}
