/*
 * Loads the voices, default prompt and abilities of the chosen voice model, and edits the voice
 * preferences. Preference and server state signals lead to evaluate(), which starts a load only
 * when the model or the server's availability has changed. Each load carries a generation number,
 * and a newer one makes the older stop at its next check. Results pass through write(), while
 * edits go to the store and come back as its change signal.
 */
#include "AppView/ViewModels/AskAISettings/AskAIVoiceAdvancedVM.h"

#include "AppView/AppServices.h"
#include "AskAI/AskAIStore.h"
#include "Net/ReplyAbort.h"
#include "AskAI/ModelAPISession.h"
#include "Shared/Localized.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <chrono>
#include <utility>

namespace {

constexpr auto kVoicesTimeout = std::chrono::seconds(60);

// Lists the separators that start a new word for capitalized(): space, the ASCII control blanks
// and three Unicode line breaks. A hyphen or underscore is not among them.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x2028)
        || c == QChar(0x2029) || c == QChar(0x0085);
}

}

// Accepts a body in full or not at all, since the caller treats a successful decode as the
// server's answer whatever the HTTP status. An error body without a "voices" array is thereby
// rejected.
std::optional<AskAIVoiceAdvancedVM::Info> AskAIVoiceAdvancedVM::Info::decode(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    Info info;
    const QJsonValue voices = object.value(QStringLiteral("voices"));
    if (!voices.isArray())
        return std::nullopt;
    for (const QJsonValue& voice : voices.toArray()) {
        // One wrong entry rejects the whole body: ["alloy", 1] gives nothing rather than one
        // voice.
        if (!voice.isString())
            return std::nullopt;
        info.voices.append(voice.toString());
    }

    // Absent and null both mean that the default prompt is unknown, whereas an empty text means
    // the model has none. modelPromptPlaceholder() relies on that difference.
    const QJsonValue instructions = object.value(QStringLiteral("instructions"));
    if (instructions.isString())
        info.instructions = instructions.toString();
    else if (!instructions.isUndefined() && !instructions.isNull())
        return std::nullopt;

    const QJsonValue capabilities = object.value(QStringLiteral("capabilities"));
    if (capabilities.isObject()) {
        const QJsonValue inputImage = capabilities[QStringLiteral("input_image")];
        const QJsonValue tools = capabilities[QStringLiteral("tools")];
        // A capabilities object must hold both flags as booleans. With only "tools" present the
        // body is rejected, not filled in with false.
        if (!inputImage.isBool() || !tools.isBool())
            return std::nullopt;
        info.capabilities = RealtimeVoiceCapabilities{inputImage.toBool(), tools.toBool()};
    } else if (!capabilities.isUndefined() && !capabilities.isNull()) {
        return std::nullopt;
    }
    return info;
}

AskAIVoiceAdvancedVM::AskAIVoiceAdvancedVM(AppServices& services, AskAIStore& store, EndpointSource endpoint,
                                           QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_store(store)
    , m_endpoint(std::move(endpoint))
{
    // Evaluates first, then emits in any case, because the voice, prompts and tools shown also
    // come from the preferences and can change without a new load.
    connect(&m_store, &AskAIStore::prefsChanged, this, [this] {
        evaluate();
        emit changed();
    });
    connect(&m_services, &AppServices::serverStateChanged, this, &AskAIVoiceAdvancedVM::evaluate);
}

AskAIVoiceAdvancedVM::~AskAIVoiceAdvancedVM()
{
    // Raised before the abort: if aborting resumes the waiting load at once, the load finds its
    // generation outdated and leaves this half-destroyed object alone.
    ++m_generation;
    if (m_inFlight)
        abortReply(*m_inFlight);
}

void AskAIVoiceAdvancedVM::start()
{
    m_started = true;
    evaluate();
}

// The two facts that decide whether a load is due. Running and unresponsive count as the same, so
// a server that only stops responding for a while does not cause the voices to be fetched again.
AskAIVoiceAdvancedVM::LoadKey AskAIVoiceAdvancedVM::loadKey() const
{
    const auto kind = m_services.serverState().kind;
    using Kind = decltype(kind);
    return {m_store.prefs().talk.model, kind == Kind::running || kind == Kind::unresponsive};
}

void AskAIVoiceAdvancedVM::evaluate()
{
    // Signals that come before start() are ignored; start() then evaluates the state as it is at
    // that time.
    if (!m_started)
        return;
    const LoadKey key = loadKey();
    if (m_lastKey == key)
        return;
    // Recorded when the load begins, not when it succeeds. A failed load is therefore not repeated
    // by the next preference change, only by a different model or availability.
    m_lastKey = key;
    // The new number must be in place before the abort, so that the interrupted load cannot write
    // its failure over the new one's state.
    const quint64 generation = ++m_generation;
    if (m_inFlight)
        abortReply(*m_inFlight);
    load(generation, key.model);
}

QCoro::Task<> AskAIVoiceAdvancedVM::load(quint64 generation, QString model)
{
    QPointer<AskAIVoiceAdvancedVM> self = this;
    // True while the object lives and no newer load has begun. It has to be asked after every wait
    // before a member is touched; `self` is tested first because the generation lives in the
    // object.
    const auto current = [&] { return self && self->m_generation == generation; };

    std::optional<AskAIEndpoint> endpoint;
    if (!model.isEmpty() && m_endpoint) {
        // A keyring that cannot be read leaves no server to ask, like an address that does not parse.
        try {
            auto source = m_endpoint();
            endpoint = co_await std::move(source);
        } catch (...) {
            endpoint.reset();
        }
        if (!current())
            co_return;
    }
    const std::optional<QUrl> url = endpoint ? voicesURL(*endpoint, model) : std::nullopt;
    // No model, no endpoint or no valid URL ends in the empty result. Going through write() also
    // clears a loading flag left by a load that was interrupted.
    if (!url) {
        write({}, std::nullopt, std::nullopt);
        co_return;
    }

    // The voices stay until the answer; what the model can do is unknown meanwhile.
    m_modelDefault.reset();
    m_capabilities.reset();
    m_loading = true;
    emit changed();

    QNetworkRequest request = ModelAPISession::request(*url, endpoint->apiKey);
    // Qt takes the limit in milliseconds, so 60 seconds become 60000.
    request.setTransferTimeout(int(std::chrono::milliseconds(kVoicesTimeout).count()));
    const ModelAPISession::Reply reply(ModelAPISession::shared().get(request));
    m_inFlight = reply.get();
    QNetworkReply* pending = reply.get();
    co_await pending;
    // An outdated load returns without clearing `m_inFlight`, which may already point to the newer
    // load's reply.
    if (!current())
        co_return;

    m_inFlight.clear();
    // Whatever the status, a body that reads as voices is the answer.
    const bool transportFailed = ModelAPISession::isTransportFailure(reply->error());
    const std::optional<Info> info = transportFailed ? std::nullopt : Info::decode(reply->readAll());
    if (info)
        write(info->voices, info->instructions, info->capabilities);
    else
        write({}, std::nullopt, std::nullopt);
}

void AskAIVoiceAdvancedVM::write(const QStringList& voices, const std::optional<QString>& modelDefault,
                                 const std::optional<RealtimeVoiceCapabilities>& capabilities)
{
    const bool wasLoading = std::exchange(m_loading, false);
    // After a load the signal is sent even if the values are the same, because the view must learn
    // that loading has ended. Without one, equal values are silent.
    if (!wasLoading && voices == m_voices && modelDefault == m_modelDefault && capabilities == m_capabilities)
        return;
    m_voices = voices;
    m_modelDefault = modelDefault;
    m_capabilities = capabilities;
    emit changed();
}

std::optional<QUrl> AskAIVoiceAdvancedVM::voicesURL(const AskAIEndpoint& endpoint, const QString& model)
{
    std::optional<QUrl> url = endpoint.httpURL(QStringLiteral("/v1/audio/voices"));
    if (!url)
        return std::nullopt;
    // Every character outside the unreserved set is escaped, so "&", "=" and
    // "+" in an id reach the server as they are.
    url->setQuery(QStringLiteral("model=") + QString::fromLatin1(QUrl::toPercentEncoding(model))
                      + QStringLiteral("&realtime=true"),
                  QUrl::StrictMode);
    if (!url->isValid())
        return std::nullopt;
    return url;
}

// Combines the loaded voices with the stored choice, so an option for that choice exists even when
// the list is empty or still loading.
QList<AskAIVoiceAdvancedVM::Option> AskAIVoiceAdvancedVM::voiceOptions() const
{
    return voiceOptions(m_voices, m_store.prefs().talk.voice);
}

QList<AskAIVoiceAdvancedVM::Option> AskAIVoiceAdvancedVM::voiceOptions(const QStringList& voices,
                                                                       const QString& stored)
{
    QList<Option> options{{QString(), localized("talkai.voice.default", "Default",
                                                "Voice picker option that uses the model's default voice")}};
    // A stored voice the model does not list stays selectable, under its raw id. Example: voices
    // ["alloy"] and stored "Old_one" give Default, "Old_one", "Alloy".
    if (!stored.isEmpty() && !voices.contains(stored))
        options.append({stored, stored});
    for (const QString& voice : voices)
        options.append({voice, capitalized(voice)});
    return options;
}

// Raises the first letter of each word and lowers the rest, keeping the blanks: "deep VOICE"
// becomes "Deep Voice", "my-voice" becomes "My-voice". Only the label is changed; the option's
// value keeps the id as received.
QString AskAIVoiceAdvancedVM::capitalized(const QString& name)
{
    QString result;
    result.reserve(name.size());
    bool wordStart = true;
    for (QChar c : name) {
        if (isBlank(c)) {
            result.append(c);
            wordStart = true;
            continue;
        }
        result.append(wordStart ? c.toUpper() : c.toLower());
        wordStart = false;
    }
    return result;
}

QString AskAIVoiceAdvancedVM::modelPrompt(const QString& model) const
{
    const auto& prompts = m_store.prefs().talk.modelPrompts;
    // A stored prompt wins even when it is empty, so a user can clear the model's default. Only a
    // missing entry falls back to it.
    if (const auto found = prompts.constFind(model); found != prompts.constEnd())
        return found.value();
    return m_modelDefault.value_or(QString());
}

void AskAIVoiceAdvancedVM::setModelPrompt(const QString& model, const QString& text)
{
    const std::optional<QString> modelDefault = m_modelDefault;
    m_store.update([&](AskAIPrefs& prefs) {
        // Text equal to the default is not stored, so the model goes on following its default if
        // that changes later. While the default is unknown every text is stored, an empty one
        // included. The default belongs to the model loaded last, so `model` should be that one.
        if (modelDefault && text == *modelDefault)
            prefs.talk.modelPrompts.remove(model);
        else
            prefs.talk.modelPrompts.insert(model, text);
    });
}

QString AskAIVoiceAdvancedVM::modelPromptPlaceholder() const
{
    // Shown only when the server said the default is empty; an unknown default gives no
    // placeholder.
    if (m_modelDefault && m_modelDefault->isEmpty())
        return localized("talkai.prompt.model.none", "Optional. This model has no recommended prompt.");
    return QString();
}

void AskAIVoiceAdvancedVM::setVoice(const QString& voice)
{
    // As with the other setters, the signal comes from the store. The voice is not part of the
    // load key, so choosing one does not fetch the list again.
    m_store.update([&](AskAIPrefs& prefs) { prefs.talk.voice = voice; });
}

void AskAIVoiceAdvancedVM::setSystemPrompt(const QString& prompt)
{
    m_store.update([&](AskAIPrefs& prefs) { prefs.talk.systemPrompt = prompt; });
}

void AskAIVoiceAdvancedVM::setTools(const AskAIToolPrefs& tools)
{
    m_store.update([&](AskAIPrefs& prefs) { prefs.talk.tools = tools; });
}
