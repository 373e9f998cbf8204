/*
 * Keeps the model lists in step with the preferences, the local server's state and the remote key.
 * Each of these triggers ends in evaluate, which compares a load key with the last one and starts
 * a coroutine when it differs. The coroutine finds the endpoint, asks it for models and hands the
 * reply to finishLoad, unless a newer generation has taken over. Nothing loads before start is
 * called. Microphone and shortcut handling run beside this and share only the changed signal.
 */
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"

#include "AppView/AppServices.h"
#include "AppView/ViewModels/AskAISettings/AskAIModelLists.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/TalkAIControlling.h"
#include "AskAI/VoiceModule.h"
#include "AskAI/VoiceStack.h"
#include "Config/Keychain.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"

#include <QPointer>

namespace {

// An unresponsive server still counts, so a switch between running and unresponsive leaves the
// load key alone and reloads nothing.
bool countsAsRunning(const ServerProcess::State& state)
{
    using Kind = ServerProcess::State::Kind;
    return state.kind == Kind::running || state.kind == Kind::unresponsive;
}

}

AskAIScreenVM::AskAIScreenVM(AppServices& services, AskAIController& controller, TalkAIControlling* talk, Seams seams,
                             QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_controller(controller)
    , m_talk(talk)
    , m_seams(std::move(seams))
{
    // Only seams the caller left empty get a default, so each can be replaced on its own.
    if (!m_seams.readRemoteKey)
        // The other server's model list waits for its key, but not past the
        // store's own bound: a locked keyring nobody unlocks must not keep
        // the screen loading for good.
        m_seams.readRemoteKey = []() -> QCoro::Task<std::optional<QString>> {
            auto reading = Keychain::read(Keychain::askAIRemoteKey(), Keychain::promptDeadline);
            co_return (co_await std::move(reading)).value;
        };
    if (!m_seams.listModels)
        m_seams.listModels = [&controller](AskAIEndpoint endpoint) { return controller.listModels(std::move(endpoint)); };
    // Device events are watched only along with the default reader; a caller that supplies its own
    // must call refreshMicrophone for later changes.
    if (!m_seams.readMicrophone) {
        m_seams.readMicrophone = MicrophoneAccess::state;
        if (VoiceStack* stack = VoiceModule::stack())
            stack->watchDevices(this, [this] { refreshMicrophone(); });
    }
    // The stored address counts as committed from the start, so the first load can use it without
    // the user touching the field.
    m_committedAddress = prefs().remoteAddress;
    m_microphone = m_seams.readMicrophone();
    // Any preference change lands here, but evaluate reloads only for those in the load key. An
    // address being typed is not among them until commitRemoteAddress copies it.
    connect(&store(), &AskAIStore::prefsChanged, this, [this] {
        evaluate();
        emit changed();
    });
    connect(&services, &AppServices::serverStateChanged, this, &AskAIScreenVM::evaluate);
    connect(&services, &AppServices::askAIPageChanged, this, &AskAIScreenVM::changed);
    connect(&controller, &AskAIController::hotKeyErrorChanged, this, &AskAIScreenVM::changed);
    if (talk)
        connect(talk, &TalkAIControlling::hotKeyErrorChanged, this, &AskAIScreenVM::changed);
}

AskAIScreenVM::~AskAIScreenVM() = default;

TalkAIControlling* AskAIScreenVM::talk() const { return m_talk; }

AskAIStore& AskAIScreenVM::store() const { return m_controller.store(); }

const AskAIPrefs& AskAIScreenVM::prefs() const { return store().prefs(); }

void AskAIScreenVM::start()
{
    // Showing the screen again does not reload; with an unchanged key the earlier result stands.
    if (m_started)
        return;
    m_started = true;
    evaluate();
}

// The key revision stands in for the remote key, so a replaced key forces a reload without its
// text being held here.
AskAIScreenVM::ModelsLoadKey AskAIScreenVM::loadKey() const
{
    const AskAIPrefs& now = prefs();
    return {now.enabled, now.talk.enabled, countsAsRunning(m_services.serverState()), now.serverMode,
            m_committedAddress, m_keyRevision};
}

void AskAIScreenVM::evaluate()
{
    if (!m_started)
        return;
    const ModelsLoadKey key = loadKey();
    // This also holds after a failed load: the same key is not tried again until some part of it
    // changes.
    if (m_lastKey == key)
        return;
    // Remembered even when both modes are off, so that switching one back on differs from it and
    // loads again.
    m_lastKey = key;
    // A new key supersedes whatever runs; only the load of this generation writes.
    const quint64 generation = ++m_generation;
    // With both modes off nothing is asked, but the raised generation still makes a running load
    // drop its reply. Lists loaded earlier stay.
    if (!key.textEnabled && !key.voiceEnabled) {
        if (assign(m_loading, false))
            emit changed();
        return;
    }
    m_loading = true;
    load(generation, key);
}

// The key comes by value because the coroutine outlives the call that started it, and m_lastKey
// may change while it waits.
QCoro::Task<> AskAIScreenVM::load(quint64 generation, ModelsLoadKey key)
{
    QPointer<AskAIScreenVM> self = this;
    auto find = endpointFor(key.serverMode, key.remoteAddress);
    const std::optional<AskAIEndpoint> endpoint = co_await find;
    // The screen may be gone after any wait, so the pointer is tested before a member is read. If
    // generation 2 started while 1 was waiting for the keyring, 1 ends here without asking its
    // server.
    if (!self || generation != m_generation)
        co_return;
    std::optional<QList<ModelDTO>> reply;
    if (endpoint) {
        try {
            auto list = m_seams.listModels(*endpoint);
            reply = co_await list;
        } catch (const std::exception&) {
            // The hint under the sections explains a failed load; the error itself is not shown.
            reply.reset();
        }
    }
    // Tested again since the request was a second wait; without it, a slow reply from a former
    // server could overwrite newer lists.
    if (!self || generation != self->m_generation)
        co_return;
    self->finishLoad(reply);
}

// Uses the address as it stands in the preferences, not the last committed one that the model
// lists go by.
QCoro::Task<std::optional<AskAIEndpoint>> AskAIScreenVM::currentEndpoint() const
{
    return endpointFor(prefs().serverMode, prefs().remoteAddress);
}

QCoro::Task<std::optional<AskAIEndpoint>> AskAIScreenVM::endpointFor(AskAIServerMode mode, QString remoteAddress) const
{
    // Default preferences supply the endpoint here, so the stored remote settings play no part and
    // the keyring is not read.
    if (mode != AskAIServerMode::remote)
        co_return AskAIPrefs().endpoint(m_services.config(), std::nullopt);  // this machine's server
    // Members are used only before the wait; afterwards the address comes from the coroutine's own
    // copy, so the screen may be gone by then.
    auto read = m_seams.readRemoteKey();
    const std::optional<QString> remoteKey = co_await read;
    co_return AskAIEndpoint::fromRemoteAddress(remoteAddress, remoteKey);
}

void AskAIScreenVM::finishLoad(const std::optional<QList<ModelDTO>>& reply)
{
    m_loading = false;
    // An empty reply is still a success: the lists exist with nothing in them, whereas a failure
    // leaves them absent, which the pickers treat as unknown.
    if (reply) {
        const AskAIModelLists lists = AskAIModelLists::from(*reply);
        m_gpuPowerLimitSupported = lists.gpuPowerLimitSupported;
        m_models = lists.models;
        m_voiceModels = lists.voiceModels;
        m_visionModels = lists.visionModels;
        m_modelsUnavailable = false;
    } else {
        // The GPU limit answer is not cleared with the lists, so it keeps what the last successful
        // load said.
        m_models.reset();
        m_voiceModels.reset();
        m_visionModels.reset();
        m_modelsUnavailable = true;
    }
    emit changed();
}

void AskAIScreenVM::setMicrophone(MicrophoneState state)
{
    if (assign(m_microphone, state))
        emit changed();
}

void AskAIScreenVM::refreshMicrophone() { setMicrophone(m_seams.readMicrophone()); }

void AskAIScreenVM::setShowsMicrophoneGuide(bool shown)
{
    if (assign(m_showsMicrophoneGuide, shown))
        emit changed();
}

void AskAIScreenVM::keyStored()
{
    // Raised before evaluate, which would otherwise see an unchanged key and skip the reload.
    ++m_keyRevision;
    m_controller.remoteKeyChanged();
    evaluate();
    emit changed();
}

void AskAIScreenVM::commitRemoteAddress()
{
    // Leaving the field without an edit changes nothing and so costs no request.
    if (assign(m_committedAddress, prefs().remoteAddress))
        evaluate();
}

void AskAIScreenVM::setTextEnabled(bool on)
{
    store().update([on](AskAIPrefs& p) { p.enabled = on; });
}

void AskAIScreenVM::setVoiceEnabled(bool on)
{
    store().update([on](AskAIPrefs& p) { p.talk.enabled = on; });
    // The guide only accompanies the switch: voice is stored as enabled whatever the permission
    // says.
    if (on && m_microphone != MicrophoneState::authorized)
        setShowsMicrophoneGuide(true);
}

void AskAIScreenVM::setHotKeyRecording(bool recording)
{
    m_controller.setHotKeysSuspended(recording);
    // The pointer clears itself when the voice controller is destroyed, hence the test on each
    // call.
    if (m_talk) {
        m_talk->setHotKeySuspended(recording);
        // Comes after the suspension is set, so the shortcut is applied with the new state.
        m_talk->applyHotKey();
    }
}

void AskAIScreenVM::showMainPage() { m_services.setAskAIPage(std::nullopt); }

// Builds the picker's rows so that the saved choice never disappears. With "a" listed and "b"
// saved, the rows are the placeholder, "b (not installed)" and "a".
QList<AskAIScreenVM::ModelOption> AskAIScreenVM::modelOptions(const std::optional<QStringList>& models,
                                                              const QString& current)
{
    QList<ModelOption> options{{QString(), localized("askai.model.select_placeholder", "Select model…")}};
    const QStringList listed = models.value_or(QStringList());
    if (!current.isEmpty() && !listed.contains(current)) {
        // While the lists are unknown the saved model shows under its plain name, since nothing
        // says it is missing.
        const QString label = models ? localized("askai.model.missing", "%1 (not installed)",
                                                 "Model picker option for a saved model that is no longer found")
                                           .arg(current)
                                     : current;
        options.append({current, label});
    }
    for (const QString& id : listed)
        options.append({id, id});
    return options;
}

QString AskAIScreenVM::modelsUnavailableHint(const AskAIPrefs& prefs)
{
    if (prefs.serverMode == AskAIServerMode::remote) {
        // Parsed without a key, as only the form of the address matters here: one that parses
        // means the load failed for another reason, otherwise the user is asked for an address.
        if (AskAIEndpoint::fromRemoteAddress(prefs.remoteAddress, std::nullopt))
            return localized("askai.models.unavailable_remote",
                             "Can't reach the other server. Check its address and API key.");
        return localized("askai.models.no_address", "Enter the other server's address to pick from its models.");
    }
    return localized("askai.models.unavailable", "Start the server to pick from installed models.");
}

bool AskAIScreenVM::defaultModelReadsImages(const std::optional<QSet<QString>>& visionModels, const QString& model)
{
    // The benefit of the doubt applies while the lists are absent or no model is chosen; a loaded
    // but empty set rejects any named model.
    return !visionModels || model.isEmpty() || visionModels->contains(model);
}
