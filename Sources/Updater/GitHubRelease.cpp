/*
 * Turns the feed's JSON text into GitHubRelease values, or throws ReleasesError::decode at the
 * first thing that does not fit. decodeList checks the outer array, decodeRelease and decodeAsset
 * each wrap one object in Fields, and Fields checks the type of a key before its value is used.
 * The place in the document is handed down as text, so an error names the exact element.
 */
#include "Updater/GitHubRelease.h"

#include "Updater/ReleasesError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Reads one JSON object, naming the first key that does not fit.
class Fields {
public:
    // m_where is set before the check because fail builds its message from it.
    Fields(const QJsonValue& value, QString where)
        : m_where(std::move(where))
    {
        if (!value.isObject())
            fail(QStringLiteral("expected an object"));
        m_object = value.toObject();
    }

    QString text(const char* key) const
    {
        const QJsonValue value = required(key);
        if (!value.isString())
            fail(key, QStringLiteral("expected a string"));
        return value.toString();
    }

    std::optional<QString> optionalText(const char* key) const
    {
        // An absent key and a JSON null both mean no value; anything else goes through text, so a
        // number here still fails.
        const QJsonValue value = m_object.value(QLatin1StringView(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return text(key);
    }

    bool flag(const char* key) const
    {
        const QJsonValue value = required(key);
        if (!value.isBool())
            fail(key, QStringLiteral("expected a boolean"));
        return value.toBool();
    }

    qint64 integer(const char* key) const
    {
        const QJsonValue value = required(key);
        const double number = value.toDouble();
        if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
            fail(key, QStringLiteral("expected an integer"));
        return value.toInteger();
    }

    QUrl url(const char* key) const
    {
        const QUrl parsed(text(key), QUrl::StrictMode);
        // A relative address such as "/files/a" parses as valid but has no scheme, so it is
        // refused here. Which schemes are acceptable is not decided here.
        if (!parsed.isValid() || parsed.scheme().isEmpty())
            fail(key, QStringLiteral("not a URL"));
        return parsed;
    }

    QJsonArray array(const char* key) const
    {
        const QJsonValue value = required(key);
        if (!value.isArray())
            fail(key, QStringLiteral("expected an array"));
        return value.toArray();
    }

    // For the third asset of the first release, m_where is "[0].assets[2]", so a bad size is
    // reported as "[0].assets[2].size: expected an integer".
    QString path(const char* key) const { return m_where + u'.' + QLatin1StringView(key); }

private:
    QJsonValue required(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1StringView(key));
        // A JSON null counts as present here and is then refused by the caller's type check.
        if (value.isUndefined())
            fail(key, QStringLiteral("missing"));
        return value;
    }

    [[noreturn]] void fail(const QString& reason) const { throw ReleasesError::decode(m_where + QStringLiteral(": ") + reason); }
    [[noreturn]] void fail(const char* key, const QString& reason) const
    {
        throw ReleasesError::decode(path(key) + QStringLiteral(": ") + reason);
    }

    QString m_where;
    QJsonObject m_object;
};

GitHubRelease::Asset decodeAsset(const QJsonValue& value, const QString& where)
{
    const Fields fields(value, where);
    return {fields.text("name"), fields.url("browser_download_url"), fields.integer("size")};
}

GitHubRelease decodeRelease(const QJsonValue& value, const QString& where)
{
    const Fields fields(value, where);
    GitHubRelease release;
    release.tagName = fields.text("tag_name");
    release.name = fields.optionalText("name");
    release.body = fields.optionalText("body");
    release.htmlURL = fields.url("html_url");
    release.prerelease = fields.flag("prerelease");
    release.draft = fields.flag("draft");
    const QJsonArray assets = fields.array("assets");
    for (qsizetype i = 0; i < assets.size(); ++i)
        release.assets.append(decodeAsset(assets.at(i), fields.path("assets") + QStringLiteral("[%1]").arg(i)));
    return release;
}

}

QList<GitHubRelease> GitHubRelease::decodeList(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Text that is not JSON is reported with the parser's own message and the offset where it
    // stopped.
    if (error.error != QJsonParseError::NoError)
        throw ReleasesError::decode(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isArray())
        throw ReleasesError::decode(QStringLiteral("expected an array of releases"));
    const QJsonArray releases = document.array();
    // One bad entry throws and the entries decoded so far are dropped; an empty array gives an
    // empty list.
    QList<GitHubRelease> decoded;
    for (qsizetype i = 0; i < releases.size(); ++i)
        decoded.append(decodeRelease(releases.at(i), QStringLiteral("[%1]").arg(i)));
    return decoded;
}
