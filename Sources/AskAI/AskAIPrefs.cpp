/*
 * Turns the Ask AI preferences into JSON text and back, and works out which server a question goes
 * to. Reading is strict about the document as a whole but lenient about its members: fromJson()
 * starts from a default record and replaces what it can read, so a damaged member costs just its
 * own value. The prompt migration runs last, on the filled record. toJson() writes the same keys
 * that fromJson() reads, so a new member has to be added to both. endpoint() stores nothing; it
 * combines the saved server mode with the configuration and key passed in.
 */
#include "AskAI/AskAIPrefs.h"

#include "AskAI/AskAIEndpoint.h"
#include "AskAI/PrefsJson.h"
#include "Config/AppConfig.h"
#include "Server/PortListenerTrust.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using PrefsJson::finite;
using PrefsJson::valueOr;

namespace {

// toArray() gives an empty array for a missing member or another type, so the result is then an
// empty list. Elements that are not objects are dropped and the rest keep their order: [preset, 5,
// preset] yields two presets.
QList<AskAIPreset> presetList(const QJsonValue& value)
{
    QList<AskAIPreset> presets;
    for (const QJsonValue& element : value.toArray())
        if (auto preset = AskAIPreset::fromJson(element))
            presets.append(std::move(*preset));
    return presets;
}

// Both coordinates are needed. {"x": 10} without a y gives no position at all, rather than one
// with y = 0.
std::optional<AskAIPanelPosition> readPanelPosition(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto x = PrefsJson::number(object, "x");
    const auto y = PrefsJson::number(object, "y");
    if (!x || !y)
        return std::nullopt;
    return AskAIPanelPosition{*x, *y};
}

// A missing mode and an unknown text both end as thisMac, so the remote server is used only when
// the text is exactly "remote".
AskAIServerMode readServerMode(const QJsonObject& object)
{
    const auto text = PrefsJson::string(object, "serverMode");
    return text ? AskAIServerModes::fromRawValue(*text).value_or(AskAIServerMode::thisMac) : AskAIServerMode::thisMac;
}

QJsonArray presetArray(const QList<AskAIPreset>& presets)
{
    QJsonArray array;
    for (const AskAIPreset& preset : presets)
        array.append(preset.toJson());
    return array;
}

// Prompts that were never given their defaults get them once; a prompt the
// user emptied afterwards stays empty, because the marker is then true.
void migratePrompts(AskAIPrefs& prefs)
{
    if (prefs.defaultSystemPrompt.isEmpty())
        prefs.defaultSystemPrompt = AskAIPrefs::defaultAskPrompt();
    // The two prompts are checked separately, so filling in one leaves a text the user wrote in
    // the other untouched.
    if (prefs.talk.systemPrompt.isEmpty())
        prefs.talk.systemPrompt = TalkPrefs::defaultSystemPrompt();
    // Saved by the next toJson(); with the marker true in the file, later reads skip this
    // function.
    prefs.promptDefaultsApplied = true;
}

}

// The names in braces are returned as they stand and are stored that way; nothing here fills them
// in. The text is also the initial value of defaultSystemPrompt, so a new record and a migrated
// one start with the same prompt.
QString AskAIPrefs::defaultAskPrompt()
{
    return QStringLiteral(
        "You are Ask AI, a quick assistant the user opens over any app on their computer.\n"
        "Current date and time: {weekday}, {datetime} ({timezone}). The app in front: {app}.\n"
        "\n"
        "In user messages, \"I/me/my\" refer to the user and \"you/your\" refer to you; keep that perspective in your replies.\n"
        "Put the answer first and keep it short. Add detail only when it helps or the user asks for it.\n"
        "Use Markdown lists, tables, or code blocks only when they make the answer clearer.\n"
        "Reply in the language the user writes in unless they ask otherwise.\n"
        "If the request is unclear and none of your tools can settle it, ask one short question.");
}

std::optional<AskAIPrefs> AskAIPrefs::fromJson(const QByteArray& document)
{
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    // Text that does not parse, an empty document and a top-level array all end here, which lets
    // the caller tell an unreadable file from one that merely lacks members.
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject object = json.object();
    const auto member = [&](const char* key) { return object.value(QLatin1String(key)); };

    // The record begins with the defaults from the struct, and each valueOr() below passes the
    // member's current value as the fallback. The defaults therefore stay in one place: a document
    // without "panelWidth" keeps 680.
    AskAIPrefs prefs;
    prefs.enabled = valueOr(PrefsJson::boolean(object, "enabled"), prefs.enabled);
    prefs.hotKey = valueOr(HotKeyCombo::fromJson(member("hotKey")), prefs.hotKey);
    prefs.defaultModel = valueOr(PrefsJson::string(object, "defaultModel"), prefs.defaultModel);
    prefs.defaultSystemPrompt = valueOr(PrefsJson::string(object, "defaultSystemPrompt"), prefs.defaultSystemPrompt);
    prefs.defaultAllowThinking = valueOr(PrefsJson::boolean(object, "defaultAllowThinking"), prefs.defaultAllowThinking);
    prefs.defaultAutoCopy = valueOr(PrefsJson::boolean(object, "defaultAutoCopy"), prefs.defaultAutoCopy);
    prefs.defaultTools = AskAIToolPrefs::fromJson(member("defaultTools"));
    prefs.newConversationAfter = valueOr(PrefsJson::number(object, "newConversationAfter"), prefs.newConversationAfter);
    prefs.presets = presetList(member("presets"));
    prefs.panelPosition = readPanelPosition(member("panelPosition"));
    prefs.panelWidth = valueOr(PrefsJson::number(object, "panelWidth"), prefs.panelWidth);
    prefs.gpuPowerLimitEnabled = valueOr(PrefsJson::boolean(object, "gpuPowerLimitEnabled"), prefs.gpuPowerLimitEnabled);
    prefs.gpuPowerLimitWatts = valueOr(PrefsJson::int64(object, "gpuPowerLimitWatts"), prefs.gpuPowerLimitWatts);
    prefs.talk = TalkPrefs::fromJson(member("talk"));
    prefs.sendOnEnter = valueOr(PrefsJson::boolean(object, "sendOnEnter"), prefs.sendOnEnter);
    prefs.serverMode = readServerMode(object);
    prefs.remoteAddress = valueOr(PrefsJson::string(object, "remoteAddress"), prefs.remoteAddress);
    // Tests the member in the document, not prefs.promptDefaultsApplied, which starts as true and
    // would hide a missing marker. An empty optional compares unequal to true, so a missing marker
    // and a stored false both migrate. It must follow the reading of both prompts, or the values
    // read would overwrite the defaults filled in.
    if (PrefsJson::boolean(object, "promptDefaultsApplied") != true)
        migratePrompts(prefs);
    return prefs;
}

QByteArray AskAIPrefs::toJson() const
{
    QJsonObject object{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("hotKey"), hotKey.toJson()},
        {QStringLiteral("defaultModel"), defaultModel},
        {QStringLiteral("defaultSystemPrompt"), defaultSystemPrompt},
        {QStringLiteral("defaultAllowThinking"), defaultAllowThinking},
        {QStringLiteral("defaultAutoCopy"), defaultAutoCopy},
        {QStringLiteral("defaultTools"), defaultTools.toJson()},
        {QStringLiteral("newConversationAfter"), finite(newConversationAfter, "newConversationAfter")},
        {QStringLiteral("presets"), presetArray(presets)},
        {QStringLiteral("panelWidth"), finite(panelWidth, "panelWidth")},
        {QStringLiteral("gpuPowerLimitEnabled"), gpuPowerLimitEnabled},
        {QStringLiteral("gpuPowerLimitWatts"), gpuPowerLimitWatts},
        {QStringLiteral("talk"), talk.toJson()},
        {QStringLiteral("promptDefaultsApplied"), promptDefaultsApplied},
        {QStringLiteral("sendOnEnter"), sendOnEnter},
        {QStringLiteral("serverMode"), AskAIServerModes::rawValue(serverMode)},
        {QStringLiteral("remoteAddress"), remoteAddress}};
    // The key is left out while no position is saved, and readPanelPosition() turns the missing
    // key back into an empty optional.
    if (panelPosition)
        object.insert(QStringLiteral("panelPosition"),
                      QJsonObject{{QStringLiteral("x"), finite(panelPosition->x, "panelPosition.x")},
                                  {QStringLiteral("y"), finite(panelPosition->y, "panelPosition.y")}});
    // QJsonObject keeps its members sorted by key, so the text is sorted at every level.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// In remote mode the local configuration is ignored, and the result is whatever
// fromRemoteAddress() makes of the typed address, possibly nothing. In local mode remoteKey is
// ignored and an endpoint is always returned.
std::optional<AskAIEndpoint> AskAIPrefs::endpoint(const AppConfig& local, const std::optional<QString>& remoteKey) const
{
    if (serverMode == AskAIServerMode::remote)
        return AskAIEndpoint::fromRemoteAddress(remoteAddress, remoteKey);
    // The local server's key goes only to a listener of this user; a question
    // is no poll, so a port nobody held at the last look is looked at again.
    PortListenerTrust::refresh(local.port);
    // Has to come after the refresh above, so that the decision rests on the current listener.
    // When the answer is no, the endpoint is still returned, but without a key.
    const std::optional<QString> key = PortListenerTrust::mayReceiveKey(local.port) ? local.apiKey : std::nullopt;
    return AskAIEndpoint{QStringLiteral("http"), AppConfig::connectableHost(local.bindAddress), local.port, key, false};
}
