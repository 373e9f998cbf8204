/*
 * Exercises a cookie jar that keeps the answers of its lookups, to show that a kept answer never
 * outlives the cookies it was made from. The parameterised test fills a jar, asks for one address
 * twice, applies one change from a table and asks again. The other test feeds the same Set-Cookie
 * headers to this jar and to a plain QNetworkCookieJar, then compares what the two give for a list
 * of addresses. Both compare cookies as plain name=value texts.
 */
#include "Net/CachingCookieJar.h"

#include "Support/RunTask.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace std::chrono_literals;

namespace {

const QUrl kStats(QStringLiteral("http://127.0.0.1:8080/admin/api/stats"));

QList<QNetworkCookie> parsed(const char* header)
{
    return QNetworkCookie::parseCookies(QByteArray(header));
}

// The cookies as "name=value" in the order the jar gives them.
QStringList pairs(const QList<QNetworkCookie>& cookies)
{
    // Only name and value are compared, so a difference in path, domain or expiry shows up only
    // through which cookies are given.
    QStringList list;
    for (const QNetworkCookie& cookie : cookies)
        list << QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    return list;
}

// One row of the table. Its name becomes the last part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct Change {
    const char* name;
    const char* first;  // the Set-Cookie header of the first answer
    std::function<void(CachingCookieJar&)> change;
    QStringList expected;  // what goes with the next request after the change
};

// GoogleTest finds this by argument lookup and prints the row's name where it would otherwise dump
// the bytes of the struct.
void PrintTo(const Change& change, std::ostream* out)
{
    *out << change.name;
}

class KeptAnswers : public testing::TestWithParam<Change> {};

// Every first header must leave exactly session=abc in the jar, because the test asserts that
// before it applies the change.
const Change kChanges[] = {
    {"ANewCookieFromAnAnswer", "session=abc; Path=/",
     [](CachingCookieJar& jar) { jar.setCookiesFromUrl(parsed("theme=dark; Path=/"), kStats); },
     {"session=abc", "theme=dark"}},
    {"ANewValueFromAnAnswer", "session=abc; Path=/",
     [](CachingCookieJar& jar) { jar.setCookiesFromUrl(parsed("session=def; Path=/"), kStats); }, {"session=def"}},
    {"AnAnswerThatEndsTheCookie", "session=abc; Path=/",
     [](CachingCookieJar& jar) { jar.setCookiesFromUrl(parsed("session=; Max-Age=0; Path=/"), kStats); }, {}},
    {"ACookieDeleted", "session=abc; Path=/",
     [](CachingCookieJar& jar) { jar.deleteCookie(jar.cookiesForUrl(kStats).value(0)); }, {}},
    {"ACookieInserted", "session=abc; Path=/",
     [](CachingCookieJar& jar) {
         // insertCookie takes the cookie as it is, whereas setCookiesFromUrl fills in a missing
         // domain and path from the address. Without these two setters the cookie would match no
         // lookup.
         QNetworkCookie cookie("extra", "1");
         cookie.setDomain(kStats.host());
         cookie.setPath(QStringLiteral("/"));
         jar.insertCookie(cookie);
     },
     {"session=abc", "extra=1"}},
    {"ACookieThatExpiresMeanwhile", "session=abc; Max-Age=2; Path=/",
     [](CachingCookieJar& jar) {
         // Max-Age=2 has become a point in time when the header was parsed. Waiting for that very
         // moment, with 10 seconds as the bound, avoids guessing a sleep. A failed ASSERT here
         // leaves only the lambda; the test body goes on, already marked as failed.
         const QDateTime expiry = jar.cookiesForUrl(kStats).value(0).expirationDate();
         ASSERT_TRUE(expiry.isValid());
         ASSERT_TRUE(waitUntil([&] { return QDateTime::currentDateTimeUtc() > expiry; }, 10s));
     },
     {}},
};

// The next lookup after any change answers as the change says, although the
// lookup before it was kept.
TEST_P(KeptAnswers, FollowEveryChangeOfTheCookies)
{
    const Change& row = GetParam();
    CachingCookieJar jar;
    jar.setCookiesFromUrl(parsed(row.first), kStats);
    ASSERT_EQ(pairs(jar.cookiesForUrl(kStats)), QStringList{QStringLiteral("session=abc")});
    // The repeated lookup is the one a kept answer can serve; it has to equal the first.
    ASSERT_EQ(pairs(jar.cookiesForUrl(kStats)), QStringList{QStringLiteral("session=abc")});
    row.change(jar);
    EXPECT_EQ(pairs(jar.cookiesForUrl(kStats)), row.expected);
}

INSTANTIATE_TEST_SUITE_P(CookieJar, KeptAnswers, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// Each address gets what Qt's own jar gives it: the kept answers depend on
// scheme, host and path, and on nothing else.
TEST(CookieJar, AnswersEachAddressAsQtsOwnJar)
{
    const char* const answers[] = {"session=abc; Path=/", "admin=1; Path=/admin", "safe=1; Path=/; Secure",
                                   "other=1; Domain=example.org; Path=/"};
    // The addresses differ in one respect or another: port, scheme, host, path or query. The
    // cookie for /admin goes with /admin and /admin/x but not with /administrator, since a path
    // matches only up to a slash, and the Secure one needs https.
    const QStringList addresses = {"http://127.0.0.1:8080/api/status",  "http://127.0.0.1:9090/admin/api/stats",
                                   "https://127.0.0.1:8080/admin/x",    "http://127.0.0.1:8080/admin",
                                   "http://localhost:8080/admin/api/x", "http://127.0.0.1:8080/administrator",
                                   "http://127.0.0.1:8080/api/status?x=1"};
    CachingCookieJar kept;
    QNetworkCookieJar plain;
    for (const char* answer : answers) {
        kept.setCookiesFromUrl(parsed(answer), QUrl(QStringLiteral("https://127.0.0.1:8080/admin/login")));
        plain.setCookiesFromUrl(parsed(answer), QUrl(QStringLiteral("https://127.0.0.1:8080/admin/login")));
    }
    // Round 0 lets the jar build its answers and round 1 asks again once all the addresses have
    // been looked up, so an answer kept under the wrong address would show.
    for (int round = 0; round < 2; ++round)
        for (const QString& address : addresses)
            EXPECT_EQ(pairs(kept.cookiesForUrl(QUrl(address))), pairs(plain.cookiesForUrl(QUrl(address))))
                << qPrintable(address) << ", round " << round;
}

} // namespace
