#pragma once

#include "Updater/AvailableRelease.h"
#include "Updater/GitHubRelease.h"
#include "Updater/UpdateChannel.h"

#include <QCoroTask>

class VornError;
#include <QList>
#include <QString>
#include <QUrl>

#include <compare>
#include <optional>

class QNetworkAccessManager;

// Finds the newest release on the project's feed for a channel, orders
// versions, and picks the archive that fits this computer. Everything but
// check() is a pure function of its inputs.
namespace ReleasesChecker {

// The first page (20 entries) of the project's releases list, from the build's feed settings.
QUrl releasesURL();

// What the Status screen says of a failed check: a failure to reach the feed
// names "the update server" (every other server there is Vorn's own); any
// other failure reads as its description.
QString failureText(const VornError& error);

// The newest release of `channel` on the feed at `feed` when it is newer than
// `currentVersion`, else none. Throws ReleasesError, or VORNTransportError
// when the exchange itself fails.
QCoro::Task<std::optional<AvailableRelease>> check(QString currentVersion, UpdateChannel channel,
                                                   QNetworkAccessManager& session, QUrl feed = releasesURL());

// The channel filter, then the newest by version; the earliest in the feed among equals.
std::optional<GitHubRelease> selectLatest(const QList<GitHubRelease>& releases, UpdateChannel channel);

// Orders version a against b: less when a is older. Numeric components (missing
// ones count as 0), then the phase dev < alpha < beta < rc < final, then the
// phase number. A tag's leading "v"/"V" is ignored.
std::strong_ordering compareVersions(const QString& a, const QString& b);

// The tag without its leading "v", then without a leading "V" (at most one of each).
QString normalizedTag(const QString& tag);

// The release archive for the processor architecture `arch` (as
// QSysInfo::currentCpuArchitecture() names it): the first archive naming that
// architecture, else the only archive when it names no architecture at all.
std::optional<GitHubRelease::Asset> findMatchingArchive(const QList<GitHubRelease::Asset>& assets,
                                                        const QString& arch);

}
