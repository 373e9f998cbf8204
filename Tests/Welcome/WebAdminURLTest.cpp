/*
 * Checks how a configured host, a port, an optional key and a page path become the dashboard's
 * login address, and that an unusable host yields none. The opening test passes a callback that
 * records addresses, so no browser is started.
 */
#include "Welcome/WebAdminURL.h"

#include <QList>

#include <gtest/gtest.h>

TEST(WebAdminURL, BuildsTheAutomaticLoginAddress)
{
    // An empty url means that build must refuse the host. A missing key and an empty one both
    // leave out the key parameter.
    struct Case {
        const char* host;
        std::optional<QString> key;
        std::optional<QString> url;
    };
    // A wildcard host is no destination, so loopback replaces it; of a comma-separated list the
    // first entry counts, trimmed. An IPv6 zone's "%" becomes "%25". In the key, "a+b c&d" becomes
    // "a%2Bb%20c%26d", since a bare "&" would start another parameter.
    const Case cases[] = {
        {"0.0.0.0", std::nullopt, QStringLiteral("http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard")},
        {"127.0.0.1", QString(), QStringLiteral("http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard")},
        {"127.0.0.1", QStringLiteral("a+b c&d"),
         QStringLiteral("http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard&key=a%2Bb%20c%26d")},
        {" 10.0.0.5, 127.0.0.1", std::nullopt, QStringLiteral("http://10.0.0.5:8000/admin/auto-login?redirect=/admin/dashboard")},
        {"[::1]", std::nullopt, QStringLiteral("http://[::1]:8000/admin/auto-login?redirect=/admin/dashboard")},
        {"fe80::1%en0", std::nullopt, QStringLiteral("http://[fe80::1%25en0]:8000/admin/auto-login?redirect=/admin/dashboard")},
        {"not a host", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = WebAdminURL::build(QString::fromUtf8(c.host), 8000, c.key, QStringLiteral("/admin/dashboard"));
        EXPECT_EQ(url ? std::optional(url->toString(QUrl::FullyEncoded)) : std::nullopt, c.url) << c.host;
    }
}

TEST(WebAdminURL, OpensTheBrowserWithoutAKey)
{
    QList<QUrl> opened;
    EXPECT_TRUE(WebAdminURL::open(QStringLiteral("::"), 8123, QStringLiteral("/admin/dashboard"),
                                  [&](const QUrl& url) { opened.append(url); }));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8123/admin/auto-login?redirect=/admin/dashboard"));
    EXPECT_FALSE(WebAdminURL::open(QStringLiteral("not a host"), 8123, QStringLiteral("/admin/dashboard"),
                                   [&](const QUrl& url) { opened.append(url); }));
    // The count is still 1, so the refused host never reached the callback.
    EXPECT_EQ(opened.size(), 1);
}
