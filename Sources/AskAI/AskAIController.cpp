/*
 * Coordinates the Ask AI text panel, its hot key and the sending of questions. The shortcut leads
 * through togglePanel() to showPanel(), which decides whether the old conversation continues and
 * loads the model types. submit() resolves the draft and then either calls startSend() directly or
 * goes through submitLater(), which first awaits what is lacking: the remote key, the image check
 * or the model's type. Both routes share m_remoteKey and the m_modelTypes cache, which is valid
 * only for the endpoint in m_modelTypesSource. start() must run before the hot key can register or
 * an endpoint can be resolved.
 */
#include "AskAI/AskAIController.h"

#include "AppView/AppServices.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/AskAISubmission.h"
#include "AskAI/AskAITool.h"
#include "AskAI/AskAIToolRunner.h"
#include "AskAI/ChatCompletionClient.h"
#include "AskAI/FrontApplication.h"
#include "AskAI/GlobalHotKey.h"
#include "Config/AppConfig.h"
#include "Config/Keychain.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"

#include <QDir>

#include <algorithm>

namespace {

const QString chatPath = QStringLiteral("/v1/chat/completions");

QString hotKeyErrorText(int status, const HotKeyCombo& combo)
{
    // A session without global shortcuts, or a layout without the key, is not "in use".
    if (status == GlobalHotKey::statusUnsupported || status == GlobalHotKey::statusNoKey)
        return GlobalHotKey::statusText(status);
    return localized("askai.hotkey.error.in_use",
                     "%@ is already used by the system or another app. Choose a different shortcut.",
                     "Why the Ask AI shortcut could not be registered; the argument is the shortcut")
        .replace(QStringLiteral("%@"), combo.displayString());
}

bool offersScreenshot(const AskAIToolPrefs& tools) { return tools.enabled && tools.screenCapture; }

AskAISubmission::Running running(const AskAIConversation& conversation)
{
    return {conversation.profile(), conversation.command()};
}

}

AskAIController::AskAIController(AskAIStore& store, Seams seams, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_seams(std::move(seams))
{
    // Seams left empty get the real implementation here, so the rest of the class calls them
    // without a null check.
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_seams.hotKey)
        m_seams.hotKey = AskAIHotKeyBinding::global();
    if (!m_seams.frontApplication)
        m_seams.frontApplication = &FrontApplication::name;
    if (!m_seams.readRemoteKey)
        m_seams.readRemoteKey = [] { return Keychain::read(Keychain::askAIRemoteKey()); };
    // The voice assistant is owned here and, as the last member declared, destroyed first, so its
    // callbacks can capture this directly.
    m_talk = std::make_unique<TalkAIController>(m_store, std::move(m_seams.talk));
    // Opening the voice card first fades the text panel out; the card's hand-over opens it again.
    m_talk->willOpen = [this] { hidePanel(true); };
    m_talk->openText = [this] { showPanel(true); };
}

AskAIController::~AskAIController()
{
    // The store is only referenced and may outlive the controller, so its callback is taken back.
    // A store made by standard() is still alive here, since children are deleted later, in the
    // QObject destructor.
    m_store.setOnChange({});
}

std::unique_ptr<AskAIController> AskAIController::standard()
{
    // The controller needs the store at construction, so the store is made first without a parent
    // and handed over afterwards.
    auto* store = new AskAIStore(QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("ask-ai.json")));
    auto controller = std::make_unique<AskAIController>(*store);
    // A child is deleted after the controller's own destructor has run.
    store->setParent(controller.get());
    return controller;
}

void AskAIController::start(AppServices& services, std::function<void()> openSettings)
{
    // Set before applyHotKey() at the end, which registers nothing while there are no services.
    m_services = &services;
    m_openSettingsAction = std::move(openSettings);
    m_talk->start(services, m_openSettingsAction);
    QPointer<AskAIController> self = this;
    m_store.setOnChange([self](const AskAIPrefs& old, const AskAIPrefs& now) {
        if (self)
            self->prefsChanged(old, now);
    });
    applyHotKey();
}

void AskAIController::tearDownVoice() { m_talk->shutdown(); }

void AskAIController::flushPreferences() { m_store.flush(); }

void AskAIController::releaseHotKey() { m_seams.hotKey->invalidate(); }

void AskAIController::shutdown()
{
    tearDownVoice();
    flushPreferences();
    releaseHotKey();
}

void AskAIController::prefsChanged(const AskAIPrefs& old, const AskAIPrefs& now)
{
    // Registering again is limited to changes that affect the shortcut; saving a panel width, for
    // example, leaves it alone.
    if (old.enabled != now.enabled || old.hotKey != now.hotKey)
        applyHotKey();
    if (!now.enabled)
        hidePanel(false);
    m_talk->prefsChanged(old.talk, now.talk);
}

void AskAIController::applyHotKey()
{
    const AskAIPrefs& prefs = m_store.prefs();
    // The shortcut is held only when the controller is started, the feature is on and nothing has
    // suspended it. Each other case falls through to unregister().
    if (m_services && prefs.enabled && !m_hotKeySuspended) {
        QPointer<AskAIController> self = this;
        const int status = m_seams.hotKey->registerCombo(prefs.hotKey, [self] {
            if (self)
                self->askShortcut();
        });
        // Status 0 means registered and clears an earlier error; any other status becomes the text
        // shown to the user.
        setHotKeyError(status == 0 ? std::nullopt : std::optional(hotKeyErrorText(status, prefs.hotKey)));
        return;
    }
    m_seams.hotKey->unregister();
    // A suspended shortcut keeps its last error.
    if (!prefs.enabled)
        setHotKeyError(std::nullopt);
}

void AskAIController::setHotKeysSuspended(bool suspended)
{
    // The flag is set first because applyHotKey() reads it, both to let go of the shortcut and to
    // register it again with the current preferences.
    m_hotKeySuspended = suspended;
    applyHotKey();
    m_talk->setHotKeySuspended(suspended);
}

bool AskAIController::askEnabled() const
{
    return m_store.prefs().enabled;
}

bool AskAIController::talkEnabled() const
{
    return m_store.prefs().talk.enabled;
}

void AskAIController::togglePanel()
{
    // During a voice conversation the Ask AI key hands over to the text panel.
    if (!m_talk->phase().is(TalkAIController::PhaseCase::idle)) {
        m_talk->switchToText();
        return;
    }
    // A panel left up beside another window of ours that has the keyboard comes forward with it instead.
    if (m_panel && m_panel->isVisible() && m_panel->hasKeyboard())
        hidePanel(false);
    else
        showPanel(false);
}

bool AskAIController::startsNewConversation() const
{
    // A streaming answer always keeps its conversation, however long ago the panel was closed.
    if (m_conversation.isStreaming())
        return false;
    const QDateTime& activity = m_conversation.lastActivity();
    // Idle time counts from the later of last activity and last close. With activity at 12:00, a
    // close at 12:05 and a limit of 600 seconds, opening at 12:12 gives 420 and continues, while
    // 12:16 gives 660 and starts anew. Exactly 600 still continues.
    const QDateTime reference = !activity.isValid() ? m_lastClosedAt
                                : !m_lastClosedAt.isValid() ? activity
                                : std::max(activity, m_lastClosedAt);
    if (!reference.isValid())
        return true;  // both lie in the distant past
    const double idleSeconds = double(reference.msecsTo(m_seams.now())) / 1000.0;
    return idleSeconds > m_store.prefs().newConversationAfter;
}

void AskAIController::showPanel(bool animated)
{
    if (!m_store.prefs().enabled)
        return;
    if (startsNewConversation())
        m_conversation.reset();
    setNotice(std::nullopt);
    // Read before the panel is shown, since the panel takes the focus and could then be the front
    // application itself. startSend() passes the name on as context.
    m_sourceApp = m_seams.frontApplication();
    // Made once and kept: hiding does not destroy it. Without a factory the panel steps are
    // skipped, but the model types are still prepared.
    if (!m_panel && m_panelFactory)
        m_panel = m_panelFactory(*this);
    if (m_panel) {
        m_panel->show(animated);
        m_panel->focusPrompt();
    }
    prepareModelTypes();
}

// The other server's key is read when the panel first needs it, not at launch:
// a closed wallet asks the user to open it, which only a step of theirs should bring.
QCoro::Task<> AskAIController::prepareModelTypes()
{
    QPointer<AskAIController> self = this;
    // The key comes first because currentEndpoint() builds the endpoint with it, and the model
    // list is then requested from that endpoint.
    if (needsRemoteKey()) {
        auto load = loadRemoteKey();
        co_await load;
        if (!self)
            co_return;
    }
    dropModelTypesIfServerChanged();
    if (m_modelTypes.isEmpty())
        co_await refreshModelTypes();
}

void AskAIController::hidePanel(bool animated)
{
    if (m_panel)
        m_panel->hide(animated);
}

void AskAIController::openSettings()
{
    hidePanel(false);
    if (m_openSettingsAction)
        m_openSettingsAction();
}

void AskAIController::updatePanelLayout(double width, double maxHeight)
{
    // Both assignments run before the test. Written inside the condition, the || would skip the
    // height whenever the width had changed.
    const bool widthChanged = assign(m_panelWidth, width);
    const bool heightChanged = assign(m_maxPanelHeight, maxHeight);
    if (widthChanged || heightChanged)
        emit layoutChanged();
}

void AskAIController::savePanelWidth(double width)
{
    m_store.update([&](AskAIPrefs& prefs) { prefs.panelWidth = width; });
}

void AskAIController::savePanelPosition(std::optional<AskAIPanelPosition> position)
{
    m_store.update([&](AskAIPrefs& prefs) { prefs.panelPosition = position; });
}

void AskAIController::setDraft(const QString& draft)
{
    if (!assign(m_draft, draft))
        return;
    // A changed draft brings back dismissed suggestions, from the top.
    m_selectedSuggestion = 0;
    m_suggestionsDismissed = false;
    emit draftChanged();
    emit suggestionsChanged();
}

void AskAIController::setAttachments(const QList<AskAIImage>& attachments)
{
    // Images are equal by id; a list of the same ids in the same order is the same list.
    if (assign(m_attachments, attachments))
        emit attachmentsChanged();
}

void AskAIController::setNotice(const std::optional<Notice>& notice)
{
    if (assign(m_notice, notice))
        emit noticeChanged();
}

void AskAIController::setHotKeyError(const std::optional<QString>& error)
{
    if (assign(m_hotKeyError, error))
        emit hotKeyErrorChanged();
}

void AskAIController::setSubmitting(bool submitting)
{
    if (assign(m_isSubmitting, submitting))
        emit submittingChanged();
}

// Submitting -------------------------------------------------------------

void AskAIController::submit()
{
    // One question at a time: the first flag covers a running answer, the second the waiting phase
    // in submitLater().
    if (m_conversation.isStreaming() || m_isSubmitting)
        return;
    if (m_loadingAttachments >= 1) {
        // Sent once the last image batch is ready.
        m_submitAfterAttachments = true;
        return;
    }
    setNotice(std::nullopt);
    dropModelTypesIfServerChanged();
    // Copies of what is being sent. The user can go on typing and attaching during a wait, and
    // startSend() compares against these to clear only what went out.
    const QList<AskAIImage> images = m_attachments;
    const QString submittedDraft = m_draft;
    AskAISubmission::Resolution resolution =
        AskAISubmission::resolveSend(submittedDraft, !images.isEmpty(), m_store.prefs(), running(m_conversation));
    if (const Notice* refusal = std::get_if<Notice>(&resolution)) {
        setNotice(*refusal);
        return;
    }
    const AskAIPendingSend* pending = std::get_if<AskAIPendingSend>(&resolution);
    // A resolution that is neither a notice nor a pending send sends nothing and leaves the draft
    // in place.
    if (!pending)
        return;
    const bool knowsModel = m_modelTypes.contains(pending->profile.model);
    // Sends without waiting only if nothing has to be fetched: no images to check, the remote key
    // read or not needed, and the model's type known if the screenshot tool is on offer, since
    // that type decides whether the model can read images.
    if (images.isEmpty() && !needsRemoteKey() && (!offersScreenshot(pending->profile.tools) || knowsModel)) {
        startSend(*pending, images, submittedDraft);
        return;
    }
    submitLater(*pending, images, submittedDraft);
}

// The arguments are taken by value because the coroutine goes on after submit() has returned and
// its locals are gone.
QCoro::Task<> AskAIController::submitLater(AskAIPendingSend pending, QList<AskAIImage> images, QString submittedDraft)
{
    QPointer<AskAIController> self = this;
    // Blocks a second submit during the awaits below. Each way out must clear it again, except
    // where the controller itself is gone.
    setSubmitting(true);
    if (needsRemoteKey()) {
        auto load = loadRemoteKey();
        co_await load;
        if (!self)
            co_return;
    }
    if (!images.isEmpty()) {
        auto check = imageRefusal(pending.profile.model);
        const std::optional<Notice> refusal = co_await check;
        if (!self)
            co_return;
        // A refusal stops before startSend(), so the draft and the images stay for another try
        // with a different model.
        if (refusal) {
            setNotice(refusal);
            setSubmitting(false);
            co_return;
        }
    }
    // The image check may already have filled the cache. If this refresh fails, the question is
    // sent anyway, with the type still unknown.
    if (!m_modelTypes.contains(pending.profile.model)) {
        auto refresh = refreshModelTypes();
        co_await refresh;
        if (!self)
            co_return;
    }
    // The flag is cleared only after the send, so there is no gap in which another submit could
    // slip in before the conversation starts streaming.
    startSend(pending, images, submittedDraft);
    setSubmitting(false);
}

void AskAIController::startSend(const AskAIPendingSend& pending, const QList<AskAIImage>& images,
                                const QString& submittedDraft)
{
    const AskAIPrefs& prefs = m_store.prefs();
    const std::optional<AskAIEndpoint> endpoint = currentEndpoint();
    const std::optional<QUrl> url = endpoint ? endpoint->httpURL(chatPath) : std::nullopt;
    // Only remote mode explains a missing address with a notice; otherwise the call ends silently
    // and the draft remains.
    if (!url) {
        if (prefs.serverMode == AskAIServerMode::remote)
            setNotice(Notice::noServerAddress());
        return;
    }
    PromptContext context;
    context.app = m_sourceApp;
    // A new conversation takes the command along with the profile; a continued one keeps its
    // command and gets just the current profile and context.
    if (pending.startsConversation)
        m_conversation.begin(pending.profile, pending.command, context);
    else
        m_conversation.updateProfile(pending.profile, context);

    const bool vision = AskAISubmission::readsImages(pending.profile.model, m_modelTypes);
    const QList<ChatTool> tools = AskAITool::tools(pending.profile.tools, vision);
    // Stays null when no tools are offered; otherwise it works against the same endpoint as the
    // chat request.
    std::shared_ptr<const AskAIToolRunning> runner;
    if (!tools.isEmpty())
        runner = std::make_shared<AskAIToolRunner>(*endpoint, screenshotPixels);
    auto client = std::make_shared<ChatCompletionClient>(*url, endpoint->apiKey);
    // If the conversation does not accept the question, the draft and attachments are left
    // untouched.
    if (!m_conversation.send(pending.text, images, AskAISubmission::powerLimit(prefs), tools, client, runner))
        return;

    // Text typed and images attached while the question waited stay.
    if (m_draft == submittedDraft)
        setDraft(QString());
    // Removes just the images that were sent: with A and B sent and C attached during the wait, C
    // remains.
    QList<AskAIImage> left = m_attachments;
    left.removeIf([&](const AskAIImage& image) { return images.contains(image); });
    setAttachments(left);
}

std::optional<AskAIEndpoint> AskAIController::currentEndpoint() const
{
    if (!m_services)
        return std::nullopt;
    const AskAIPrefs& prefs = m_store.prefs();
    // value_or flattens the two levels: a key not read yet and a key read but absent both give
    // nullopt here. Callers that must tell them apart ask needsRemoteKey() first.
    const std::optional<QString> key =
        prefs.serverMode == AskAIServerMode::remote ? m_remoteKey.value_or(std::nullopt) : std::nullopt;
    return prefs.endpoint(m_services->config(), key);
}

QCoro::Task<QList<ModelDTO>> AskAIController::listModels(AskAIEndpoint endpoint) const
{
    if (endpoint.isRemote) {
        auto remote = endpoint.remoteModels();
        co_return co_await remote;
    }
    // Thrown inside the coroutine, so the caller receives it at its co_await; refreshModelTypes()
    // catches it there.
    if (!m_services)
        throw VORNClientError::invalidURL();
    auto local = m_services->client().listModels();
    const ListModelsResponse response = co_await local;
    co_return response.models;
}

// Clears the outer level, which makes needsRemoteKey() true again in remote mode.
void AskAIController::remoteKeyChanged() { m_remoteKey.reset(); }

bool AskAIController::needsRemoteKey() const
{
    return m_store.prefs().serverMode == AskAIServerMode::remote && !m_remoteKey;
}

QCoro::Task<> AskAIController::loadRemoteKey()
{
    QPointer<AskAIController> self = this;
    auto read = m_seams.readRemoteKey();
    std::optional<QString> key = co_await read;
    // Stores the result even when no key was found: the outer optional is then set around an empty
    // inner one, so the keychain is not asked again for each question.
    if (self)
        self->m_remoteKey = std::move(key);
}

void AskAIController::dropModelTypesIfServerChanged()
{
    const std::optional<AskAIEndpoint> endpoint = currentEndpoint();
    // Types learned from one server say nothing about another's models, even under the same id, so
    // a changed endpoint empties the cache.
    if (endpoint == m_modelTypesSource)
        return;
    m_modelTypes.clear();
    m_modelTypesSource = endpoint;
}

QCoro::Task<> AskAIController::refreshModelTypes()
{
    QPointer<AskAIController> self = this;
    dropModelTypesIfServerChanged();
    // Held across the await and stored with the types below. If the settings change meanwhile, the
    // cache is labelled with the server that really answered, and the next
    // dropModelTypesIfServerChanged() discards it.
    const std::optional<AskAIEndpoint> endpoint = currentEndpoint();
    if (!endpoint)
        co_return;
    QList<ModelDTO> models;
    try {
        auto list = listModels(*endpoint);
        models = co_await list;
    } catch (const std::exception&) {
        co_return;  // an unreadable list leaves the cache as it is
    }
    if (!self)
        co_return;
    // For duplicate ids the first entry wins. A model listed without a type is still recorded, so
    // contains() counts it as known and no refresh is repeated for it.
    QMap<QString, QString> types;
    for (const ModelDTO& model : models)
        if (!types.contains(model.id))
            types.insert(model.id, model.modelType.value_or(QString()));
    m_modelTypesSource = endpoint;
    m_modelTypes = std::move(types);
}

QCoro::Task<std::optional<AskAINotice>> AskAIController::imageRefusal(QString model)
{
    // A verdict from the cached types answers at once, without a request.
    if (const auto known = AskAISubmission::imageRefusal(model, m_modelTypes))
        co_return *known;
    QPointer<AskAIController> self = this;
    auto refresh = refreshModelTypes();
    co_await refresh;
    // The caller tests its own weak pointer before using the result, so this value is not acted
    // on.
    if (!self)
        co_return std::nullopt;
    // If the refreshed list gives no verdict either, the images are refused with the unknown-type
    // notice rather than sent to a model that may not read them.
    co_return AskAISubmission::imageRefusal(model, m_modelTypes).value_or(Notice::modelTypeUnknown(model));
}
