/*
 * Converts the preferences between their JSON record and the struct. Decoding knows two kinds of
 * gap: an absent field takes its own default, while a field of the wrong type throws Unreadable,
 * which `decode` catches to return defaults for the whole record. The exception does not leave
 * this code, so callers of `read` and `decode` need not handle it.
 */
#include "Updater/UpdatePrefs.h"

#include "Config/AppConfig.h"
#include "Shared/AtomicFile.h"
#include "Shared/VornError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A record that cannot be read as a whole: every field takes its default.
struct Unreadable {};

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<bool> optionalBool(const QJsonValue& value)
{
    if (isAbsent(value))
        return std::nullopt;
    // toBool would quietly turn "yes" or 1 into false; instead one such value discards the whole
    // record.
    if (!value.isBool())
        throw Unreadable {};
    return value.toBool();
}

// The newer key, else the legacy "autoDownload" it replaced, else the fallback.
bool boolWithLegacy(const QJsonObject& object, QLatin1StringView key, bool fallback)
{
    if (auto own = optionalBool(object.value(key)))
        return *own;
    // With only "autoDownload": false in the record, both autoNotify and backgroundDownload become
    // false, although the latter falls back to true.
    return optionalBool(object.value(QLatin1StringView("autoDownload"))).value_or(fallback);
}

UpdatePrefs decodeObject(const QJsonObject& object)
{
    UpdatePrefs prefs;
    if (const QJsonValue channel = object.value(QLatin1StringView("channel")); !isAbsent(channel)) {
        const auto decoded = decodeUpdateChannel(channel);
        if (!decoded)
            throw Unreadable {};
        prefs.channel = *decoded;
    }
    // These fallbacks repeat the member initialisers in the header. Change both together, or an
    // empty object and a missing file give different preferences.
    prefs.autoCheck = optionalBool(object.value(QLatin1StringView("autoCheck"))).value_or(true);
    prefs.autoNotify = boolWithLegacy(object, QLatin1StringView("autoNotify"), false);
    prefs.backgroundDownload = boolWithLegacy(object, QLatin1StringView("backgroundDownload"), true);
    if (const QJsonValue deferred = object.value(QLatin1StringView("deferredPromptVersion")); !isAbsent(deferred)) {
        if (!deferred.isString())
            throw Unreadable {};
        prefs.deferredPromptVersion = deferred.toString();
    }
    return prefs;
}

// A string literal would choose this overload, since pointer to bool outranks the conversion to
// QString; pass text as a QString.
QByteArray jsonText(bool value)
{
    return value ? "true" : "false";
}

// A text as a JSON string literal, escaped as the JSON writer does.
QByteArray jsonText(const QString& text)
{
    // A JSON document holds an array or an object, not a bare string, so the text is wrapped and
    // the brackets cut off: ["1.2"] has 7 characters, and the middle 5 are "1.2" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}

QString UpdatePrefs::defaultPath()
{
    return QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("update-prefs.json"));
}

UpdatePrefs UpdatePrefs::decode(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    try {
        return decodeObject(document.object());
    } catch (const Unreadable&) {
        return {};
    }
}

UpdatePrefs UpdatePrefs::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll());
}

QByteArray UpdatePrefs::encoded() const
{
    // Assembled in order because QJsonObject sorts its keys.
    QByteArray json = "{\"channel\":" + jsonText(enumRawValue(channel)) + ",\"autoCheck\":" + jsonText(autoCheck)
        + ",\"autoNotify\":" + jsonText(autoNotify) + ",\"backgroundDownload\":" + jsonText(backgroundDownload);
    // Left out when unset, which decodes to unset again; an empty string is written and stays
    // distinct.
    if (deferredPromptVersion)
        json += ",\"deferredPromptVersion\":" + jsonText(*deferredPromptVersion);
    return json + "}";
}

void UpdatePrefs::write(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        AtomicFile::write(path, encoded());
    } catch (const VornError&) {
        // Silent by design: the previous file stays and the next change tries again.
    }
}
