/*
 * Parses, normalizes and compares server settings as they are typed. Paths pass through one
 * normalizer before comparison, so different spellings of the same path do not register as a
 * change.
 */
#include "AppView/Utils/ServerSettingsText.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Config/AppConfig.h"
#include "Shared/CLocaleNumber.h"

#include <QDir>

#include <cmath>

namespace ServerSettingsText {

QStringList parseAliases(const QString& text)
{
    QStringList aliases;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString alias = SettingsNumberText::trimmedBlanks(piece);
        // The first occurrence keeps its place and case matters: "a, b,,a" gives a, b.
        if (!alias.isEmpty() && !aliases.contains(alias))
            aliases << alias;
    }
    return aliases;
}

bool isValidAudioUploadSize(const QString& text)
{
    struct Unit {
        const char* suffix;
        double bytes;
    };
    // "B" must stay last, because it ends the other suffixes too: tested first, it would leave
    // "10M" of "10MB".
    static constexpr Unit units[] = {
        {"TB", 1099511627776.0}, {"GB", 1073741824.0}, {"MB", 1048576.0}, {"KB", 1024.0}, {"B", 1.0}};
    const QString upper = text.trimmed().toUpper();
    for (const Unit& unit : units) {
        const QLatin1String suffix(unit.suffix);
        if (!upper.endsWith(suffix))
            continue;
        const std::optional<double> number = SettingsNumberText::finiteNumber(upper.chopped(suffix.size()));
        if (!number)
            return false;
        const double bytes = *number * unit.bytes;
        // The limit applies to the product, so "0.5KB" passes as 512 bytes and "0.5B" is refused.
        return std::isfinite(bytes) && bytes >= 1;
    }
    const std::optional<qint64> count = SettingsNumberText::wholeNumber(upper);
    return count && *count > 0;
}

QString normalizedPath(const QString& path)
{
    QString expanded = path;
    // Only the current user's home is expanded; "~name" stays as written.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    return expanded.isEmpty() ? expanded : QDir::cleanPath(expanded);
}

QStringList normalizedModelDirs(const QStringList& entries)
{
    QStringList dirs;
    for (const QString& entry : entries) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString path = normalizedPath(trimmed);
        // Duplicates are found after normalization, so "/models" and "/models/" count once, in
        // first-seen order.
        if (!dirs.contains(path))
            dirs << path;
    }
    return dirs;
}

QString decimalText(double value)
{
    // Whole numbers keep one decimal, so 1 is shown as "1.0".
    if (std::isfinite(value) && value == std::trunc(value))
        return cLocaleFixed(value, 1);
    return SettingsNumberText::shortestDecimal(value);
}

bool listensOnEveryInterface(const QString& bindAddress)
{
    for (const QString& entry : bindAddress.split(QLatin1Char(','))) {
        QString host = entry.trimmed();
        // Brackets are removed so that "[::]" matches as "::" does. One wildcard in the
        // comma-separated list is enough.
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        if (host == QLatin1String("0.0.0.0") || host == QLatin1String("::"))
            return true;
    }
    return false;
}

StorageDiff storageDiff(const QString& basePathText, const QStringList& modelDirTexts,
                        const QStringList& baselineModelDirs, const AppConfig& config)
{
    StorageDiff diff;
    diff.normalizedBase = normalizedPath(basePathText.trimmed());
    diff.baseEmpty = diff.normalizedBase.isEmpty();
    // An empty base is flagged by baseEmpty alone and does not also count as a change.
    diff.baseChanged = !diff.baseEmpty && diff.normalizedBase != normalizedPath(config.basePath.trimmed());
    diff.normalizedModelDirs = normalizedModelDirs(modelDirTexts);
    // A given baseline is used as it is, so it must already be normalized; an empty one falls back
    // to the configured folders. The comparison below depends on order, so rearranging the folders
    // counts as a change.
    const QStringList reference =
        baselineModelDirs.isEmpty() ? normalizedModelDirs(config.effectiveModelDirs()) : baselineModelDirs;
    diff.modelDirsChanged = diff.normalizedModelDirs != reference;
    return diff;
}

}
