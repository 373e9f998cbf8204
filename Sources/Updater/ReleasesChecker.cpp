/*
 * Finds the newest release a channel admits and the archive in it that fits this computer. check
 * fetches the feed, has GitHubRelease decode it, lets selectLatest filter by channel and keep the
 * highest version, and stops if that is not above the current one. Only then does
 * findMatchingArchive look at the assets by processor architecture. Versions are compared as a
 * list of numbers followed by a phase, so a beta sorts below the final version with the same
 * numbers. Failures leave check as exceptions, which failureText turns into text for the user.
 */
#include "Updater/ReleasesChecker.h"

#include "Net/VORNTransportError.h"
#include "Shared/FeedAddress.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Updater/ReleasesError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSysInfo>

#include <algorithm>

namespace {

// The process that runs the check is given 30 s in all; a value near that would let it be killed
// before it can report the time-out.
constexpr int kFeedTimeoutMs = 10'000;

// The defaulted comparison goes by member order, so rank must stay first: beta 9 is {2, 9} and
// sorts below release candidate 1, {3, 1}. The default value is a final version.
struct Phase {
    int rank = 4;  // 0 dev, 1 alpha, 2 beta, 3 release candidate, 4 final
    qint64 number = 0;
    auto operator<=>(const Phase&) const = default;
};

struct ParsedVersion {
    QList<qint64> components;
    Phase phase;
};

// A decimal number of ASCII digits that fits 64 bits.
std::optional<qint64> decimal(QStringView digits)
{
    // isDigit also accepts digits of other scripts, so the code point is limited to ASCII as well.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    // A number too large for 64 bits gives no value instead of a wrapped one.
    return ok ? std::optional(value) : std::nullopt;
}

QList<qint64> parseVersionComponents(const QString& s)
{
    // The core is the first run of numeric characters and dots.
    qsizetype begin = 0;
    while (begin < s.size() && !(s[begin].isNumber() || s[begin] == u'.'))
        ++begin;
    qsizetype end = begin;
    while (end < s.size() && (s[end].isNumber() || s[end] == u'.'))
        ++end;
    // With no digit or dot in the text the whole of it is taken, which yields no components;
    // compareVersions then reads each position as 0.
    const QStringView core = begin < s.size() ? QStringView(s).mid(begin, end - begin) : QStringView(s);
    QList<qint64> components;
    // "1.2.0-beta.3" has the core "1.2.0" and gives 1, 2, 0; the 3 after the word belongs to the
    // phase.
    for (QStringView piece : core.split(u'.', Qt::SkipEmptyParts)) {
        if (const auto value = decimal(piece))
            components.append(*value);
    }
    return components;
}

qint64 parseTrailingPhaseNumber(QStringView x)
{
    qsizetype i = 0;
    while (i < x.size() && (x[i] == u'.' || x[i] == u'-'))
        ++i;
    qsizetype end = i;
    while (end < x.size() && x[end].isNumber())
        ++end;
    // ".3", "-3" and "3" all give 3. A marker without a number gives 0, so "1.0-beta" sorts below
    // "1.0-beta.1".
    return decimal(x.mid(i, end - i)).value_or(0);
}

bool isMarkerNeighbour(QStringView s, qsizetype at)
{
    // A position outside the text counts as a neighbour, so the marker may stand at either end.
    return at < 0 || at >= s.size() || s[at].isNumber() || s[at] == u'.' || s[at] == u'-';
}

// The number after the first lone marker letter (between digits, dots, dashes or the ends).
std::optional<qint64> numberAfterShortMarker(QChar marker, QStringView s)
{
    // A letter inside a word is passed over and the search goes on: the "a" of "beta" has a "t"
    // before it and does not make the version an alpha.
    for (qsizetype i = s.indexOf(marker); i >= 0; i = s.indexOf(marker, i + 1)) {
        if (isMarkerNeighbour(s, i - 1) && isMarkerNeighbour(s, i + 1))
            return parseTrailingPhaseNumber(s.mid(i + 1));
    }
    return std::nullopt;
}

// The number after the first occurrence of `word`, when it occurs.
std::optional<qint64> numberAfterWord(QStringView word, QStringView s)
{
    const qsizetype at = s.indexOf(word);
    return at < 0 ? std::nullopt : std::optional(parseTrailingPhaseNumber(s.mid(at + word.size())));
}

Phase parsePhase(const QString& s)
{
    // The first rule that matches decides; a one-letter word is a short marker.
    struct Rule {
        QStringView word;
        int rank;
    };
    // Order matters when a version carries several markers: "1.0-dev-rc1" is a dev version because
    // that rule comes first. For "1.2.0-b2" the rules up to "beta" fail, then the short marker "b"
    // gives {2, 2}.
    static constexpr Rule rules[] = {{u"dev", 0}, {u"alpha", 1}, {u"a", 1}, {u"beta", 2}, {u"b", 2}, {u"rc", 3}};
    for (const Rule& rule : rules) {
        const auto number = rule.word.size() == 1 ? numberAfterShortMarker(rule.word.front(), s)
                                                  : numberAfterWord(rule.word, s);
        if (number)
            return {rule.rank, *number};
    }
    // Without a marker the version is final, rank 4, above every rank in the table.
    return {};
}

ParsedVersion parseVersion(const QString& tag)
{
    // The rules are in lower case, so "1.0-RC1" has to be lowered before it can match.
    const QString s = ReleasesChecker::normalizedTag(tag).toLower();
    return {parseVersionComponents(s), parsePhase(s)};
}

bool isAlphaBetaVersion(const QString& s)
{
    // The letter must follow the start, a dot or a dash and have a digit after it, so "1.0-a1"
    // matches while a word such as "1.0-arm" does not.
    static const QRegularExpression alpha(QStringLiteral(R"((?:^|[.\-])a\d+)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression beta(QStringLiteral(R"((?:^|[.\-])b\d+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString l = s.toLower();
    return alpha.match(l).hasMatch() || beta.match(l).hasMatch() || l.contains(u"alpha") || l.contains(u"beta");
}

bool admits(UpdateChannel channel, const GitHubRelease& release)
{
    // Drafts are refused before the channel is looked at, so even the dev channel does not offer
    // them.
    if (release.draft)
        return false;
    const QString t = ReleasesChecker::normalizedTag(release.tagName);
    const QString l = t.toLower();
    switch (channel) {
    case UpdateChannel::stable:
        // Both the feed's flag and the tag are consulted: a "1.2.0-rc1" that is not flagged as a
        // prerelease is still kept from this channel.
        return !release.prerelease && !l.contains(u"dev") && !l.contains(u"rc") && !isAlphaBetaVersion(t);
    case UpdateChannel::releaseCandidate:
        // The prerelease flag is left out of this test, since release candidates may carry it.
        return !l.contains(u"dev") && !isAlphaBetaVersion(t);
    case UpdateChannel::dev:
        return true;
    }
    // Reached only by a value outside the enumerators, which admits nothing.
    return false;
}

// Processor architectures an archive name may carry, with the other spellings of each.
struct ArchName {
    QLatin1StringView canonical;
    QLatin1StringView spelling;
};

constexpr ArchName kArchNames[] = {
    {QLatin1StringView("x86_64"), QLatin1StringView("x86_64")},
    {QLatin1StringView("x86_64"), QLatin1StringView("amd64")},
    {QLatin1StringView("x86_64"), QLatin1StringView("x64")},
    {QLatin1StringView("arm64"), QLatin1StringView("arm64")},
    {QLatin1StringView("arm64"), QLatin1StringView("aarch64")},
    {QLatin1StringView("i386"), QLatin1StringView("i386")},
    {QLatin1StringView("i386"), QLatin1StringView("i686")},
    {QLatin1StringView("i386"), QLatin1StringView("x86")},
    {QLatin1StringView("arm"), QLatin1StringView("arm")},
    {QLatin1StringView("arm"), QLatin1StringView("armhf")},
    {QLatin1StringView("arm"), QLatin1StringView("armv7")},
    {QLatin1StringView("riscv64"), QLatin1StringView("riscv64")},
    {QLatin1StringView("power64"), QLatin1StringView("ppc64")},
    {QLatin1StringView("power64"), QLatin1StringView("ppc64le")},
    {QLatin1StringView("s390x"), QLatin1StringView("s390x")},
    {QLatin1StringView("mips64"), QLatin1StringView("mips64")},
    {QLatin1StringView("loongarch64"), QLatin1StringView("loongarch64")},
};

QString canonicalArch(const QString& name)
{
    for (const ArchName& arch : kArchNames) {
        if (name == arch.spelling)
            return arch.canonical;
    }
    // An unlisted name is kept as it is. That also lets a name that is already canonical but not a
    // spelling, such as "power64", match the markers.
    return name;
}

// The architectures an archive's name carries, as dash- or dot-separated words.
QStringList archMarkers(const QString& assetName)
{
    QStringList markers;
    // The underscore is not a separator, since it would tear "x86_64" apart.
    // "app-1.2-amd64.tar.gz" splits into app, 1, 2, amd64, tar and gz, and gives the one marker
    // "x86_64".
    static const QRegularExpression separators(QStringLiteral("[-.]"));
    for (const QString& word : assetName.toLower().split(separators, Qt::SkipEmptyParts)) {
        for (const ArchName& arch : kArchNames) {
            if (word == arch.spelling)
                markers.append(arch.canonical);
        }
    }
    return markers;
}

bool isArchive(const GitHubRelease::Asset& asset)
{
    return asset.name.toLower().endsWith(u".tar.gz");
}

}

namespace ReleasesChecker {

QUrl releasesURL()
{
    QUrl url(QStringLiteral(VORN_RELEASES_API));
    // setPath replaces any path in the configured address, so only its scheme, host and port carry
    // over.
    url.setPath(QStringLiteral("/repos/%1/%2/releases")
                    .arg(QStringLiteral(VORN_RELEASES_OWNER), QStringLiteral(VORN_RELEASES_REPO)));
    // One page is asked for, so the newest version is sought among at most 20 releases.
    url.setQuery(QStringLiteral("per_page=20"));
    return url;
}

// Lower case is tested first and each at most once: "v1.2" and "V1.2" both become "1.2".
QString normalizedTag(const QString& tag)
{
    QString version = tag;
    if (version.startsWith(u'v'))
        version.remove(0, 1);
    if (version.startsWith(u'V'))
        version.remove(0, 1);
    return version;
}

// Numbers decide before the phase: "1.10.0-rc.1" is above "1.9.0" because 10 > 9, yet below
// "1.10.0", where the numbers tie and {3, 1} is less than {4, 0}.
std::strong_ordering compareVersions(const QString& a, const QString& b)
{
    const ParsedVersion first = parseVersion(a);
    const ParsedVersion second = parseVersion(b);
    const qsizetype positions = std::max(first.components.size(), second.components.size());
    for (qsizetype i = 0; i < positions; ++i) {
        // A missing position reads as 0, so "1.2" and "1.2.0" are equal.
        const qint64 x = first.components.value(i, 0);
        const qint64 y = second.components.value(i, 0);
        if (x != y)
            return x <=> y;
    }
    return first.phase <=> second.phase;
}

std::optional<GitHubRelease> selectLatest(const QList<GitHubRelease>& releases, UpdateChannel channel)
{
    std::optional<GitHubRelease> best;
    for (const GitHubRelease& release : releases) {
        if (!admits(channel, release))
            continue;
        // The comparison is strict, so of two equal versions the one listed first in the feed
        // stays.
        if (!best || compareVersions(normalizedTag(best->tagName), normalizedTag(release.tagName)) < 0)
            best = release;
    }
    return best;
}

std::optional<GitHubRelease::Asset> findMatchingArchive(const QList<GitHubRelease::Asset>& assets,
                                                        const QString& arch)
{
    QList<GitHubRelease::Asset> candidates;
    std::copy_if(assets.begin(), assets.end(), std::back_inserter(candidates), isArchive);
    // Both sides are brought to canonical names, so "aarch64" in a file name fits a computer that
    // reports "arm64".
    const QString wanted = canonicalArch(arch.toLower());
    for (const auto& candidate : candidates) {
        // The first fitting archive in feed order wins; one that names several architectures fits
        // each of them.
        if (archMarkers(candidate.name).contains(wanted))
            return candidate;
    }
    // A lone archive is taken only when it names no architecture: one built
    // for another processor must never be installed here.
    if (candidates.size() == 1 && archMarkers(candidates.first().name).isEmpty())
        return candidates.first();
    return std::nullopt;
}

QString failureText(const VornError& error)
{
    const auto* transport = dynamic_cast<const VORNTransportError*>(&error);
    // Other errors already carry a description fit to show; only transport errors are reworded
    // below.
    if (!transport)
        return error.description();
    switch (transport->code()) {
    case QNetworkReply::ConnectionRefusedError:
        return localized("update.error.server_refused",
                         "Could not connect to the update server: the connection was refused.");
    case QNetworkReply::RemoteHostClosedError:
        return localized("update.error.server_closed", "The update server closed the connection unexpectedly.");
    case QNetworkReply::HostNotFoundError:
        return localized("update.error.server_not_found", "The update server's address could not be found.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return error.description();  // they name no server
    default:
        return localized("update.error.server_other", "Could not reach the update server: %1")
            .arg(transport->transportText());
    }
}

// The coroutine keeps its own copies of the version and the address, but the session is a
// reference that must stay alive until the task ends.
QCoro::Task<std::optional<AvailableRelease>> check(QString currentVersion, UpdateChannel channel,
                                                   QNetworkAccessManager& session, QUrl feed)
{
    QNetworkRequest request(feed);
    // The limit is on silence: a transfer that keeps delivering bytes may take longer in total.
    request.setTransferTimeout(kFeedTimeoutMs);
    request.setRawHeader("Accept", "application/vnd.github+json");
    // The coroutine resumes inside the reply's finished signal: delete it later, not here.
    const QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(session.get(request));
    QNetworkReply* pending = reply.get();
    co_await pending;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer came, either because the connection failed or because
    // the address is of another kind, such as a local file.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw VORNTransportError(reply->error(), reply->errorString());
        throw ReleasesError::decode(QStringLiteral("response is not HTTP"));
    }
    // The status is tested before the reply's error, because Qt also sets an error for statuses
    // such as 404; the other order would report those as transport failures.
    if (status.toInt() != 200)
        throw ReleasesError::httpStatus(status.toInt());
    if (reply->error() != QNetworkReply::NoError)  // the body was cut short after the headers
        throw VORNTransportError(reply->error(), reply->errorString());

    const std::optional<GitHubRelease> latest = selectLatest(GitHubRelease::decodeList(reply->readAll()), channel);
    if (!latest)
        co_return std::nullopt;
    const QString version = normalizedTag(latest->tagName);
    // An equal version counts as nothing new, so the running version is not offered again.
    if (compareVersions(version, currentVersion) <= 0)
        co_return std::nullopt;

    // The last three fields start empty; the branches below fill in either the address with its
    // size, or the refusal, or nothing.
    AvailableRelease release {version, latest->body.value_or(QString()), latest->htmlURL, {}, {}, {}};
    const auto archive = findMatchingArchive(latest->assets, QSysInfo::currentCpuArchitecture());
    if (archive && FeedAddress::isAllowed(archive->browserDownloadURL)) {
        release.archiveURL = archive->browserDownloadURL;
        release.archiveSize = archive->size;
    } else if (archive) {
        // The release is still returned, without an archive, so the caller can show both the new
        // version and the reason it cannot be installed.
        release.archiveRefusal =
            QStringLiteral("The release's archive is at %1, which is not an https address, so it cannot be installed.")
                .arg(archive->browserDownloadURL.toDisplayString());
        qCWarning(lcUpdater, "Vorn: release %s names its archive at %s, which is not an https address; it is ignored",
                  qUtf8Printable(version), qUtf8Printable(archive->browserDownloadURL.toDisplayString()));
    } else {
        qCInfo(lcUpdater, "Vorn: release %s has no archive for this computer", qUtf8Printable(version));
    }
    co_return release;
}

}
