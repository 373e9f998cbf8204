/*
 * Checks how a newer release is found, from comparing two version strings up to a whole check over
 * HTTP. The first tests call single steps with tables of values: ordering, tag clean-up, the
 * channel filter and the choice of an archive. The feed tests share a fixture with a development
 * server and a network manager, new for each test, and run the check to its end through one
 * helper; faults set on the server lead it into its error paths. The last test covers the offer
 * made from a release, whose size text depends on the default locale.
 */
#include "Updater/ReleasesChecker.h"

#include "Net/VORNTransportError.h"
#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Updater/ReleasesError.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

using Order = std::strong_ordering;

// Each row states how the first version stands to the second. Components compare as numbers (10 is
// above 9) and missing ones count as zero, so 1.3 equals 1.3.0. At equal numbers dev stands below
// alpha, beta below rc, and rc below the plain version.
TEST(CompareVersions, OrdersComponentsPhasesAndPhaseNumbers)
{
    // Phases are found inside words: "arch" contains "rc", so 2.0.0-arch equals 2.0.0-rc and
    // stands below 2.0.0. Text without a number counts as 0, and a phase without a number stands
    // below the same phase with 1. In the last row the long component drops out, which leaves 1
    // against 1.
    const struct {
        const char* a;
        const char* b;
        Order expected;
    } table[] = {
        {"1.2.10", "1.2.9", Order::greater},
        {"1.3", "1.3.0", Order::equal},
        {"v1.4.0", "1.3.9", Order::greater},
        {"V1.4.0", "v1.4.0", Order::equal},
        {"vv2.0", "2.0", Order::equal},
        {"1.3.0-rc.2", "1.3.0", Order::less},
        {"1.3.0-rc.2", "1.3.0-rc.1", Order::greater},
        {"1.3.0-rc.1", "1.3.0-rc", Order::greater},
        {"1.3.0-beta3", "1.3.0-rc1", Order::less},
        {"1.3.0.dev4", "1.3.0a1", Order::less},
        {"1.3.0a1", "1.3.0-alpha1", Order::equal},
        {"2.0.0-arch", "2.0.0-rc", Order::equal},
        {"2.0.0-arch", "2.0.0", Order::less},
        {"nightly", "0", Order::equal},
        {"1..2", "1.2", Order::equal},
        {"1.3.0rc1", "1.3.0-rc.1", Order::equal},
        {"1.3.0b2", "1.3.0-beta.2", Order::equal},
        {"1.0a", "1.0-alpha", Order::equal},
        {"release-2", "2", Order::equal},
        {"release-2", "2.0.1", Order::less},
        {"1.3.0-rc.2", "1.3.0-rc.10", Order::less},
        {"99999999999999999999.1", "1", Order::equal},  // a component too long for 64 bits is skipped
    };
    for (const auto& row : table) {
        EXPECT_EQ(ReleasesChecker::compareVersions(QString::fromUtf8(row.a), QString::fromUtf8(row.b)), row.expected)
            << row.a << " against " << row.b;
        // The swapped pair has to give the opposite answer. Comparing 0 with an ordering flips it:
        // less becomes greater, and equal stays equal.
        EXPECT_EQ(ReleasesChecker::compareVersions(QString::fromUtf8(row.b), QString::fromUtf8(row.a)),
                  0 <=> (row.expected <=> 0))
            << row.b << " against " << row.a << " (reversed)";
    }
}

// The two steps run in a fixed order. "vV1.2" loses both letters, but "Vv1.2" keeps its v: the
// step for the lower-case letter found V in front and did nothing, then the second step took the
// V.
TEST(NormalizedTag, StripsOneLowerThenOneUpperV)
{
    const std::pair<const char*, const char*> table[] = {
        {"v1.2", "1.2"}, {"V1.2", "1.2"}, {"vV1.2", "1.2"}, {"vv1.2", "v1.2"}, {"Vv1.2", "v1.2"}, {"1.2", "1.2"}};
    for (const auto& [tag, version] : table)
        EXPECT_EQ(ReleasesChecker::normalizedTag(QString::fromUtf8(tag)), QString::fromUtf8(version)) << tag;
}

// Tag and flags are what these tests vary; the address is a filler. The values follow the member
// order of GitHubRelease, so swapping the two booleans would compile and silently change the
// tests.
GitHubRelease release(const char* tag, bool prerelease = false, bool draft = false)
{
    return {QString::fromUtf8(tag), {}, {}, QUrl(QStringLiteral("https://example.org/r")), prerelease, draft, {}};
}

// The rows compare whole tags, not versions. That is how the test sees which of two equal releases
// was taken.
TEST(SelectLatest, FiltersByChannelAndKeepsTheEarliestAmongEquals)
{
    // v1.5.0 has the highest number but is a draft, so no channel may choose it. v1.3.2 and 1.3.2
    // are equal as versions; the stable channel has to return the one listed first, with its v.
    const QList<GitHubRelease> feed {release("v1.4.0-rc.1", true), release("v1.3.2"), release("v1.4.0-dev2", true),
                                     release("v1.4.0-beta.1", true), release("v1.5.0", false, true),
                                     release("1.3.2")};
    // A higher version does not help a release that the channel filters out: for release
    // candidates v2.1-dev loses to v2.0.0. The filter and compareVersions also read tags
    // differently: 1.3.0a1 is an alpha when compared, yet passes the stable filter.
    const struct {
        UpdateChannel channel;
        QList<GitHubRelease> releases;
        std::optional<QString> chosen;
    } table[] = {
        {UpdateChannel::stable, feed, QStringLiteral("v1.3.2")},
        {UpdateChannel::releaseCandidate, feed, QStringLiteral("v1.4.0-rc.1")},
        {UpdateChannel::dev, feed, QStringLiteral("v1.4.0-rc.1")},
        {UpdateChannel::dev, {}, std::nullopt},
        {UpdateChannel::dev, {release("v9.0", false, true)}, std::nullopt},
        // "rc" anywhere in the tag, and the alpha/beta markers, keep a release off the stable channel.
        {UpdateChannel::stable, {release("2.0.0-arch"), release("1.0")}, QStringLiteral("1.0")},
        {UpdateChannel::stable, {release("2.0.0-a1"), release("2.0.0.b3"), release("1.0")}, QStringLiteral("1.0")},
        // A letter right after a digit is no alpha marker for the filter.
        {UpdateChannel::stable, {release("1.3.0a1"), release("1.0")}, QStringLiteral("1.3.0a1")},
        // Release candidates ignore the prerelease flag but not the phase in the tag.
        {UpdateChannel::releaseCandidate, {release("v2.0.0", true), release("v2.1-dev")}, QStringLiteral("v2.0.0")},
        {UpdateChannel::stable, {release("v2.0.0", true)}, std::nullopt},
    };
    for (const auto& row : table) {
        const auto chosen = ReleasesChecker::selectLatest(row.releases, row.channel);
        // When nothing may be chosen both sides are nullopt, so the row also fails if a release
        // turns up unexpectedly.
        EXPECT_EQ(chosen ? std::optional(chosen->tagName) : std::nullopt, row.chosen)
            << enumRawValue(row.channel).toStdString() << " over " << row.releases.size() << " releases";
    }
}

// The processor is passed in as text, so the rows for x86_64 and arm64 give the same result on
// whatever computer runs the test.
TEST(FindMatchingArchive, TakesThisArchitectureOrALoneNeutralArchive)
{
    // Each asset gets an address made from its name and a size of 1; the rows differ in names
    // alone.
    const auto assets = [](std::initializer_list<const char*> names) {
        QList<GitHubRelease::Asset> list;
        for (const char* name : names)
            list.append({QString::fromUtf8(name), QUrl(QStringLiteral("https://example.org/") + QString::fromUtf8(name)), 1});
        return list;
    };
    // arm64 and aarch64 mean the same processor, as do x86_64 and amd64, and upper or lower case
    // makes no difference. Files ending in .sig or .sha256 are no archives, so a signature beside
    // a neutral archive leaves it alone in its list. A second archive, even one for another
    // processor, rules the neutral one out.
    const struct {
        QList<GitHubRelease::Asset> assets;
        const char* arch;
        std::optional<QString> chosen;
    } table[] = {
        {assets({"Vorn-1.4.0-linux-arm64.tar.gz", "Vorn-1.4.0-linux-x86_64.tar.gz"}), "x86_64",
         QStringLiteral("Vorn-1.4.0-linux-x86_64.tar.gz")},
        {assets({"Vorn-1.4.0-linux-aarch64.tar.gz", "Vorn-1.4.0-linux-x86_64.tar.gz"}), "arm64",
         QStringLiteral("Vorn-1.4.0-linux-aarch64.tar.gz")},
        {assets({"Vorn-1.4.0-Linux-X86_64.TAR.GZ", "notes.txt"}), "x86_64", QStringLiteral("Vorn-1.4.0-Linux-X86_64.TAR.GZ")},
        {assets({"Vorn-1.4.0-linux-amd64.tar.gz"}), "x86_64", QStringLiteral("Vorn-1.4.0-linux-amd64.tar.gz")},
        // A lone archive for another processor is never taken.
        {assets({"Vorn-1.4.0-linux-arm64.tar.gz", "notes.txt"}), "x86_64", std::nullopt},
        {assets({"Vorn-1.4.0-linux-riscv64.tar.gz"}), "arm64", std::nullopt},
        // A lone archive that names no processor is.
        {assets({"Vorn-1.4.0-linux.tar.gz", "Vorn-1.4.0-linux.tar.gz.sig"}), "x86_64",
         QStringLiteral("Vorn-1.4.0-linux.tar.gz")},
        // Two archives, neither for this processor.
        {assets({"Vorn-1.4.0-linux.tar.gz", "Vorn-1.4.0-linux-arm64.tar.gz"}), "x86_64", std::nullopt},
        {assets({"Vorn-1.4.0-linux-x86_64.tar.gz.sig", "Vorn-1.4.0-linux-x86_64.tar.gz.sha256"}), "x86_64",
         std::nullopt},
        {assets({}), "x86_64", std::nullopt},
    };
    for (const auto& row : table) {
        const auto chosen = ReleasesChecker::findMatchingArchive(row.assets, QString::fromUtf8(row.arch));
        // The message guards against the row without assets, since first() must not be called on
        // an empty list.
        EXPECT_EQ(chosen ? std::optional(chosen->name) : std::nullopt, row.chosen)
            << row.arch << ", first asset " << (row.assets.isEmpty() ? "-" : row.assets.first().name.toStdString());
    }
}

// Owner and repository are left open, because they come from the configuration; scheme, the two
// ends of the path and the page size are fixed.
TEST(ReleasesURL, IsTheFirstPageOfTheConfiguredRepositorysReleases)
{
    const QUrl url = ReleasesChecker::releasesURL();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(url.path().startsWith(QStringLiteral("/repos/")));
    EXPECT_TRUE(url.path().endsWith(QStringLiteral("/releases")));
    EXPECT_EQ(url.query(), QStringLiteral("per_page=20"));
}

class ReleasesFeed : public testing::Test {
protected:
    ReleasesFeed() { server.clearRequests(); }  // the fixture's own readiness probe
    // Has the path and query of the real feed address, so the server sees the request the
    // application would send.
    QUrl feed(const QString& repo) const
    {
        QUrl url = server.url(QStringLiteral("/repos/vorn-app/%1/releases").arg(repo));
        url.setQuery(QStringLiteral("per_page=20"));
        return url;
    }
    // Runs one check to its end. An error of the check reaches the calling test as an exception,
    // which the fault tests rely on.
    std::optional<AvailableRelease> check(const char* current, UpdateChannel channel, const QString& repo)
    {
        return runTask(ReleasesChecker::check(QString::fromUtf8(current), channel, nam, feed(repo)));
    }
    // Members are destroyed in reverse order, so the network manager goes while the server still
    // exists.
    DevServer server;
    QNetworkAccessManager nam;
};

TEST_F(ReleasesFeed, AnswersTheNewestReleaseOfTheChannelWithThisComputersArchive)
{
    const auto found = check("1.3.0", UpdateChannel::stable, QStringLiteral("vorn"));
    ASSERT_TRUE(found);
    // The feed's tag is v1.3.2; the version comes without its v.
    EXPECT_EQ(found->version, QStringLiteral("1.3.2"));
    EXPECT_EQ(found->notes, QStringLiteral("## Fixes\n- Faster start"));
    EXPECT_EQ(found->htmlURL, server.url(QStringLiteral("/vorn-app/vorn/releases/tag/v1.3.2")));
    const QString arch = QSysInfo::currentCpuArchitecture();
    // The feed is expected to hold archives for these two processors. On another one the archive's
    // fields stay unchecked.
    if (arch == u"x86_64" || arch == u"arm64") {
        EXPECT_EQ(found->archiveURL,
                  server.url(QStringLiteral("/releases/download/v1.3.2/Vorn-1.3.2-linux-%1.tar.gz").arg(arch)));
        EXPECT_EQ(found->archiveSize, 300000);
    }

    // One request is all a check may make: the archive's address and size come from the feed
    // itself. The ASSERT also protects the call to first() below.
    const QJsonArray seen = server.requests();
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject request = seen.first().toObject();
    EXPECT_EQ(request.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    EXPECT_EQ(request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("accept")).toString(),
              QStringLiteral("application/vnd.github+json"));
    // The server reports the query as a list of name and value pairs. The outer parentheses are
    // needed because the macro would otherwise split its arguments at the commas inside the
    // braces.
    EXPECT_EQ(request.value(QStringLiteral("query")).toArray(),
              (QJsonArray {QJsonArray {QStringLiteral("per_page"), QStringLiteral("20")}}));
}

TEST_F(ReleasesFeed, GivesNothingForTheSameOrAnOlderVersionOrAnEmptyChannel)
{
    EXPECT_FALSE(check("1.3.2", UpdateChannel::stable, QStringLiteral("vorn")));
    EXPECT_FALSE(check("v1.4.0", UpdateChannel::stable, QStringLiteral("vorn")));
    // 0.1 is below the other versions in these tests, so a wrongly accepted release would show up
    // here instead of being dropped as too old.
    EXPECT_FALSE(check("0.1", UpdateChannel::dev, QStringLiteral("empty")));
    EXPECT_FALSE(check("0.1", UpdateChannel::dev, QStringLiteral("drafts")));
}

// A newer release is still reported when this computer cannot install it; address and size are
// then both unset.
TEST_F(ReleasesFeed, ReturnsAReleaseWithoutAFittingArchiveWithoutOne)
{
    const auto candidate = check("1.3.0", UpdateChannel::releaseCandidate, QStringLiteral("vorn"));
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->version, QStringLiteral("1.4.0-rc.1"));
    EXPECT_FALSE(candidate->archiveURL);
    EXPECT_FALSE(candidate->archiveSize);

    const auto foreign = check("1.0", UpdateChannel::stable, QStringLiteral("foreign"));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->version, QStringLiteral("2.0.0"));
    // The archive of this release is for riscv64, so an address is right on such a computer and
    // wrong on others.
    EXPECT_EQ(foreign->archiveURL.has_value(), QSysInfo::currentCpuArchitecture() == u"riscv64");
}

// Only an https address (or plain http to this computer, as the development
// server's) is taken from the feed for the archive; a file: address would have
// the updater read a local file as the release.
TEST_F(ReleasesFeed, TakesNoArchiveWhoseAddressIsNotHttps)
{
    // The release itself is accepted in both cases; its archive alone is refused, and the reason
    // travels along in archiveRefusal.
    for (const char* repo : {"file-scheme", "plain-http"}) {
        const auto release = check("1.0", UpdateChannel::stable, QString::fromLatin1(repo));
        ASSERT_TRUE(release) << repo;
        EXPECT_EQ(release->version, QStringLiteral("2.0.0"));
        EXPECT_FALSE(release->archiveURL) << repo;
        EXPECT_FALSE(release->archiveSize) << repo;
        // The user is told why, not that the release has no archive.
        ASSERT_TRUE(release->archiveRefusal) << repo;
        EXPECT_TRUE(release->archiveRefusal->contains(QStringLiteral("which is not an https address"))) << repo;
    }
    // The counterpart: the development server also speaks plain http, but on this computer, so its
    // archive is kept.
    const auto loopback = check("1.3.0", UpdateChannel::stable, QStringLiteral("vorn"));
    // Both have to be checked before the next line dereferences them.
    ASSERT_TRUE(loopback && loopback->archiveURL);
    EXPECT_EQ(loopback->archiveURL->scheme(), QStringLiteral("http"));
}

// Two kinds of error are told apart: an answer with another status than 200, and a body that does
// not have the form of a feed.
TEST_F(ReleasesFeed, ReportsAStatusOtherThan200AndAPayloadThatIsNoFeed)
{
    const QString path = QStringLiteral("/repos/vorn-app/vorn/releases");
    // The row with 201 carries a valid empty list and still fails, so the status decides before
    // the body counts. Decoding errors name the place of the bad value: [0].assets[0].size is the
    // size of the first asset of the first release, where 1.5 is refused because it is no whole
    // number.
    const struct {
        QJsonObject fault;
        ReleasesError::Kind kind;
        const char* description;
    } table[] = {
        {{{"status", 500}}, ReleasesError::Kind::httpStatus, "GitHub returned HTTP 500"},
        {{{"status", 304}}, ReleasesError::Kind::httpStatus, "GitHub returned HTTP 304"},
        {{{"status", 201}, {"body", QJsonArray {}}}, ReleasesError::Kind::httpStatus, "GitHub returned HTTP 201"},
        {{{"status", 403}}, ReleasesError::Kind::httpStatus, "GitHub returned HTTP 403"},
        {{{"status", 200}, {"body", QJsonObject {}}}, ReleasesError::Kind::decode,
         "Failed to parse releases payload: expected an array of releases"},
        {{{"status", 200}, {"text", "not json"}}, ReleasesError::Kind::decode, "Failed to parse releases payload: "},
        {{{"status", 200}, {"body", QJsonArray {QJsonObject {{"tag_name", "v2"}, {"html_url", "https://x/y"},
                                                             {"prerelease", false}, {"draft", false}}}}},
         ReleasesError::Kind::decode, "Failed to parse releases payload: [0].assets: missing"},
        {{{"status", 200}, {"body", QJsonArray {QJsonObject {{"tag_name", "v2"}, {"html_url", "https://x/y"},
                                                             {"prerelease", "no"}, {"draft", false},
                                                             {"assets", QJsonArray {}}}}}},
         ReleasesError::Kind::decode, "Failed to parse releases payload: [0].prerelease: expected a boolean"},
        {{{"status", 200}, {"body", QJsonArray {QJsonObject {{"tag_name", "v2"}, {"html_url", "https://x/y"},
                                                             {"prerelease", false}, {"draft", false},
                                                             {"assets", QJsonArray {QJsonObject {
                                                                 {"name", "a.tar.gz"}, {"size", 1.5},
                                                                 {"browser_download_url", "https://x/a"}}}}}}}},
         ReleasesError::Kind::decode, "Failed to parse releases payload: [0].assets[0].size: expected an integer"},
    };
    for (const auto& row : table) {
        // The fault is tied to the path of the feed, so it has to be set before the check asks for
        // it.
        server.setFaults({{path, row.fault}});
        try {
            check("1.0", UpdateChannel::stable, QStringLiteral("vorn"));
            // Reached when the check returns normally; without this line a fault that goes
            // unnoticed would pass the test.
            ADD_FAILURE() << "no error for " << row.description;
        } catch (const ReleasesError& error) {
            EXPECT_EQ(error.kind(), row.kind) << row.description;
            // The start of the text is compared, since the row with "not json" leaves open what
            // follows the colon.
            EXPECT_TRUE(error.description().startsWith(QString::fromUtf8(row.description)))
                << error.description().toStdString();
        }
    }
}

// Only the port differs from a working address. The failed connection has to arrive as a
// VORNTransportError, not turned into a ReleasesError.
TEST_F(ReleasesFeed, PassesATransportFailureOn)
{
    QUrl closed = feed(QStringLiteral("vorn"));
    closed.setPort(freeLoopbackPort());
    EXPECT_THROW(runTask(ReleasesChecker::check(QStringLiteral("1.0"), UpdateChannel::stable, nam, closed)),
                 VORNTransportError);
}

}

namespace {

// Sizes count in decimal units: 48,300,000 bytes divided by 1,000,000 give 48.3 MB, where units of
// 1,048,576 would give about 46.1.
TEST(AvailableReleaseOffer, CarriesTheReleaseWithADecimalFileSize)
{
    // A default-constructed QLocale holds the current default. The text is made under US English
    // because other locales write a decimal comma, and the old default returns before the first
    // comparison, so a failure cannot leave the changed one behind for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const AvailableRelease release {QStringLiteral("1.4.0"), QStringLiteral("notes"),
                                    QUrl(QStringLiteral("https://example.org/r")),
                                    QUrl(QStringLiteral("https://example.org/a.tar.gz")), 48'300'000, {}};
    const AvailableUpdate offer = release.offer();
    QLocale::setDefault(saved);
    EXPECT_EQ(offer, (AvailableUpdate {QStringLiteral("1.4.0"), QStringLiteral("48.3 MB"), QStringLiteral("notes"),
                                       release.htmlURL, release.archiveURL, 48'300'000}));

    // Without an archive the offer leaves size text and address unset, instead of showing a size
    // of zero or an empty address.
    const AvailableRelease bare {QStringLiteral("1.4.0"), {}, release.htmlURL, {}, {}, {}};
    EXPECT_EQ(bare.offer().sizeText, std::nullopt);
    EXPECT_EQ(bare.offer().dmgURL, std::nullopt);
}

}
