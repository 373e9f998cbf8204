/*
 * Builds server paths from fixed prefixes and percent-encoded names. Paths about a model go
 * through model(), which encodes the id but appends the suffix as it stands, so names in a suffix
 * are passed through segment() first.
 */
#include "Net/AdminAPI.h"

#include <QStringList>
#include <QUrl>

namespace {

const QString kModels = QStringLiteral("/admin/api/models");
const QString kPrefillHelper = QStringLiteral("/admin/api/prefill-helper");
const QString kTemplates = QStringLiteral("/admin/api/profile-templates");

} // namespace

const QString& AdminAPI::prefillHelperCandidates()
{
    // Made once, at the first call, from a constant of this file, so it must not be called while
    // other files' statics are still being set up.
    static const QString path = kPrefillHelper + QStringLiteral("/candidates");
    return path;
}

const QString& AdminAPI::prefillLending()
{
    static const QString path = kPrefillHelper + QStringLiteral("/lending");
    return path;
}

const QString& AdminAPI::prefillLendingStop()
{
    static const QString path = kPrefillHelper + QStringLiteral("/lending/stop");
    return path;
}

QString AdminAPI::accuracyQueueRemove(qint64 index)
{
    return QStringLiteral("/admin/api/bench/accuracy/queue/") + QString::number(index);
}

QString AdminAPI::modelProfile(const QString& id, const QString& name)
{
    // For id "org/m" and name "a/b" this gives "/admin/api/models/org/m/profiles/a%2Fb".
    return model(id, QStringLiteral("/profiles/") + segment(name));
}

QString AdminAPI::applyModelProfile(const QString& id, const QString& name)
{
    return modelProfile(id, name) + QStringLiteral("/apply");
}

QString AdminAPI::applyModelTemplate(const QString& id, const QString& name)
{
    return model(id, QStringLiteral("/profile-templates/") + segment(name) + QStringLiteral("/apply"));
}

QString AdminAPI::model(const QString& id, const QString& suffix)
{
    return kModels + QLatin1Char('/') + modelIdSegments(id) + suffix;
}

QString AdminAPI::profileTemplate(const QString& name)
{
    return kTemplates + QLatin1Char('/') + segment(name);
}

QString AdminAPI::prefillHelperModel(const QString& id)
{
    return kPrefillHelper + QStringLiteral("/models/") + modelIdSegments(id);
}

QString AdminAPI::segment(const QString& text)
{
    // Takes raw text only: "%" becomes "%25", so text that is already encoded would be encoded
    // twice.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString AdminAPI::modelIdSegments(const QString& id)
{
    // Split before encoding, since segment() would turn "/" into "%2F". Empty parts are kept, so
    // "a//b" comes back unchanged.
    QStringList parts = id.split(QLatin1Char('/'));
    for (QString& part : parts)
        part = segment(part);
    return parts.join(QLatin1Char('/'));
}
