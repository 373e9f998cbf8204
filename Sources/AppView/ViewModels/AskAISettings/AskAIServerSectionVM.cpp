/*
 * Keeps the remote server's settings and its API key in step with two stores: preferences go
 * through the screen's store, the key through three replaceable keyring functions. Work that waits
 * runs as coroutines on this object, so each one holds a QPointer and checks it after waiting. The
 * key is read at most once, and edits and saves are refused until that read has ended. A
 * connection test first commits the address and saves the key, then asks the server for its
 * models. State changes reach the view through one changed signal.
 */
#include "AppView/ViewModels/AskAISettings/AskAIServerSectionVM.h"

#include "AppView/ViewModels/AskAISettings/AskAIModelLists.h"
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AskAI/AskAIPrefs.h"
#include "AskAI/AskAIStore.h"
#include "Config/Keychain.h"
#include "Net/VORNClientError.h"
#include "Net/VORNTransportError.h"
#include "Shared/Localized.h"

#include <QPointer>

#include <algorithm>

namespace {

// The match is exact and case-sensitive: "Sum up {clipboard}" counts, "{Clipboard}" does not.
bool mentionsClipboard(const QString& prompt)
{
    return prompt.contains(QStringLiteral("{clipboard}"));
}

}

AskAIServerSectionVM::AskAIServerSectionVM(AskAIScreenVM& screen, QObject* parent)
    : AskAIServerSectionVM(screen, Seams(), parent)
{
}

// Each function left empty in `seams` falls back to the real keyring, so a caller can replace just
// one of them. The delays have defaults of their own.
AskAIServerSectionVM::AskAIServerSectionVM(AskAIScreenVM& screen, Seams seams, QObject* parent)
    : QObject(parent)
    , m_screen(screen)
    , m_seams(std::move(seams))
{
    if (!m_seams.readKey)
        m_seams.readKey = [] { return Keychain::read(Keychain::askAIRemoteKey()); };
    // The key is taken by value because this lambda is a coroutine: its frame must own the text
    // while the keyring works, after the caller's argument may be gone. Any outcome other than
    // `stored` counts as a refusal.
    if (!m_seams.writeKey)
        m_seams.writeKey = [](QString key) -> QCoro::Task<bool> {
            auto writing = Keychain::write(std::move(key), Keychain::askAIRemoteKey());
            co_return co_await std::move(writing) == Keychain::WriteResult::stored;
        };
    if (!m_seams.deleteKey)
        m_seams.deleteKey = [] { return Keychain::deleteItem(Keychain::askAIRemoteKey()); };
    // Single shot, so that each start gives one save; starting it again while it runs begins the
    // delay anew.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(m_seams.saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { saveKeyIfChanged(); });
    m_shownAddress = prefs().remoteAddress;
    // The store announces every preference change with the same signal. Comparing with the address
    // seen last keeps a test result alive through unrelated edits and drops it only when the
    // address really differs. Switching to the remote server also arrives here, which is what
    // triggers a postponed key read.
    connect(&m_screen.store(), &AskAIStore::prefsChanged, this, [this] {
        if (m_shownAddress != prefs().remoteAddress) {
            m_shownAddress = prefs().remoteAddress;
            setCheck({});
        }
        readKeyIfNeeded();
        emit changed();
    });
}

AskAIServerSectionVM::~AskAIServerSectionVM() = default;

const AskAIPrefs& AskAIServerSectionVM::prefs() const { return m_screen.prefs(); }

void AskAIServerSectionVM::start()
{
    if (m_started)
        return;
    m_started = true;
    readKeyIfNeeded();
}

void AskAIServerSectionVM::readKeyIfNeeded()
{
    // Only the other server needs a key. A read can make the desktop create a
    // keyring or ask for its password, which a user of this computer's own
    // server should never meet.
    if (!m_started || m_keyRequested || serverMode() != AskAIServerMode::remote)
        return;
    // Set before the read begins and never reset, so switching the mode back and forth, or a
    // second signal during the read, cannot start another one.
    m_keyRequested = true;
    readStoredKey();
}

QCoro::Task<> AskAIServerSectionVM::readStoredKey()
{
    // The object can be destroyed while the keyring answers; the guard turns null then and no
    // member may be touched.
    QPointer<AskAIServerSectionVM> self = this;
    auto read = m_seams.readKey();
    const std::optional<QString> stored = co_await read;
    if (!self)
        co_return;
    // No stored key becomes an empty text, and the field unlocks all the same so that a first key
    // can be typed. The key is set before the flag, so whoever sees `m_keyLoaded` also sees the
    // right key.
    m_apiKey = stored.value_or(QString());
    m_keyLoaded = true;
    emit changed();
}

AskAIServerMode AskAIServerSectionVM::serverMode() const { return prefs().serverMode; }

// Nothing is emitted here: the view hears of the change through the store's prefsChanged signal,
// which the constructor forwards.
void AskAIServerSectionVM::setServerMode(AskAIServerMode mode)
{
    m_screen.store().update([mode](AskAIPrefs& p) { p.serverMode = mode; });
}

const QString& AskAIServerSectionVM::remoteAddress() const { return prefs().remoteAddress; }

void AskAIServerSectionVM::setRemoteAddress(const QString& address)
{
    m_screen.store().update([&address](AskAIPrefs& p) { p.remoteAddress = address; });
}

void AskAIServerSectionVM::commitRemoteAddress() { m_screen.commitRemoteAddress(); }

void AskAIServerSectionVM::setApiKey(const QString& key)
{
    // Before the stored key is known an edit could be overwritten; the field is locked then.
    if (!m_keyLoaded || key == m_apiKey)
        return;
    m_apiKey = key;
    setCheck({});
    // Restarts the delay on each edit. With 500 ms, edits at 0 and 300 ms lead to one save at
    // about 800 ms.
    m_saveTimer.start();
    emit changed();
}

void AskAIServerSectionVM::toggleShowKey()
{
    m_showKey = !m_showKey;
    emit changed();
}

// Brings the keyring in line with the key on screen. It compares with what the keyring holds now,
// not with a remembered copy, so an unchanged key causes a read but no write. Both the timer and a
// connection test call it.
QCoro::Task<> AskAIServerSectionVM::saveKeyIfChanged()
{
    // A test may save before the delay is over; the pending timer would only repeat the work.
    m_saveTimer.stop();
    // Until the first read ends `m_apiKey` is empty, and going on would take that for a cleared
    // field and delete the stored key.
    if (!m_keyLoaded)
        co_return;
    QPointer<AskAIServerSectionVM> self = this;
    QPointer<AskAIScreenVM> screen = &m_screen;
    // The copy fixes which key this run handles. An edit made during the waits changes `m_apiKey`
    // and starts the timer again, so the newer key gets its own save.
    const QString key = m_apiKey;
    auto read = m_seams.readKey();
    const QString stored = (co_await read).value_or(QString());
    if (!self || key == stored)
        co_return;
    bool done = false;
    // An emptied field removes the keyring item instead of storing an empty text.
    if (!key.isEmpty()) {
        auto write = m_seams.writeKey(key);
        done = co_await write;
    } else {
        auto remove = m_seams.deleteKey();
        done = co_await remove;
    }
    if (!self)
        co_return;
    // Stays empty after success, so a save that works also clears the warning left by an earlier
    // refusal.
    std::optional<QString> warning;
    if (!done) {
        warning = key.isEmpty()
                      ? localized("askai.server_key.delete_failed",
                                  "The old API key could not be removed from the keyring. Check that the desktop's "
                                  "secret service is running and unlocked.")
                      : localized("askai.server_key.save_failed",
                                  "The API key could not be saved in the keyring. Check that the desktop's secret "
                                  "service is running and unlocked.");
    }
    if (m_keyStoreWarning != warning) {
        m_keyStoreWarning = warning;
        emit changed();
    }
    if (screen)
        screen->keyStored();
}

// Equal states are dropped, so resetting an idle check emits nothing. Callers may reset freely.
void AskAIServerSectionVM::setCheck(const ConnectionCheck& check)
{
    if (m_check == check)
        return;
    m_check = check;
    emit changed();
}

// Covers the neutral outcomes only; a failure is reported by connectionWarning(), so the two never
// both have a text.
std::optional<QString> AskAIServerSectionVM::connectionSublabel() const
{
    switch (m_check.kind) {
    case ConnectionCheck::Kind::connected:
        return localized("askai.server.test.connected", "Connected. Chat models available: %1").arg(m_check.models);
    case ConnectionCheck::Kind::checking:
        return localized("askai.server.test.checking", "Checking…");
    case ConnectionCheck::Kind::idle:
    case ConnectionCheck::Kind::failed:
        break;
    }
    return std::nullopt;
}

std::optional<QString> AskAIServerSectionVM::connectionWarning() const
{
    if (m_check.kind == ConnectionCheck::Kind::failed)
        return m_check.message;
    return std::nullopt;
}

bool AskAIServerSectionVM::sendsKeyInTheClear(const QString& remoteAddress)
{
    const std::optional<AskAIEndpoint> endpoint = AskAIEndpoint::fromRemoteAddress(remoteAddress, std::nullopt);
    if (!endpoint || endpoint->scheme != QLatin1String("http"))
        return false;
    const QString host = endpoint->host.toLower();
    return host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1") && host != QLatin1String("::1");
}

// Looks at every place a prompt can live: both system prompts, the presets and the prompts kept
// per voice model. A new kind of prompt must be added here, or the clear-text hint will not
// mention the clipboard for it.
bool AskAIServerSectionVM::promptsReadClipboard(const AskAIPrefs& prefs)
{
    if (mentionsClipboard(prefs.defaultSystemPrompt) || mentionsClipboard(prefs.talk.systemPrompt))
        return true;
    for (const AskAIPreset& preset : prefs.presets)
        if (mentionsClipboard(preset.systemPrompt))
            return true;
    for (const QString& prompt : prefs.talk.modelPrompts)
        if (mentionsClipboard(prompt))
            return true;
    return false;
}

std::optional<QString> AskAIServerSectionVM::insecureHint() const
{
    if (prefs().serverMode != AskAIServerMode::remote || !sendsKeyInTheClear(prefs().remoteAddress))
        return std::nullopt;
    QString text = localized("askai.server.insecure",
                             "This address uses http, so the API key and your questions are not encrypted on the "
                             "network. Use a network you trust, or an https address.");
    if (promptsReadClipboard(prefs()))
        text += u' '
                + localized("askai.server.insecure_clipboard",
                            "A prompt uses {clipboard}, so your clipboard travels unencrypted too.");
    return text;
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void AskAIServerSectionVM::startTest() { testConnection(); }

QCoro::Task<> AskAIServerSectionVM::testConnection()
{
    // Blocks a second test only while the state says checking. An edit of the address or key
    // resets that state, so a new test can start while an older request still waits; `m_testRun`
    // tells them apart.
    if (m_check.kind == ConnectionCheck::Kind::checking)
        co_return;
    QPointer<AskAIServerSectionVM> self = this;
    m_screen.commitRemoteAddress();
    // Saving comes first and is awaited, so the address and key copied below are the values at the
    // time the request starts. Edits made during the save are included.
    auto save = saveKeyIfChanged();
    co_await save;
    if (!self)
        co_return;
    const QString address = prefs().remoteAddress;
    const QString key = m_apiKey;
    const std::optional<AskAIEndpoint> endpoint = AskAIEndpoint::fromRemoteAddress(address, key);
    if (!endpoint) {
        setCheck(ConnectionCheck::failed(
            localized("askai.server.test.invalid_address", "Enter a valid address, such as %1.").arg(exampleAddress())));
        co_return;
    }
    setCheck({ConnectionCheck::Kind::checking, 0, {}});
    // Numbers the request. If run 1 still waits when run 2 starts, the answer to run 1 finds 2 in
    // `m_testRun` and is discarded.
    const quint64 run = ++m_testRun;
    ConnectionCheck result;
    try {
        auto list = endpoint->remoteModels(m_seams.testDeadline);
        const QList<ModelDTO> models = co_await list;
        // Only chat models are counted, so a server that offers none still counts as connected,
        // with 0 models.
        result = ConnectionCheck::connected(int(std::count_if(models.begin(), models.end(), AskAIModelLists::isChatModel)));
    } catch (const std::exception& error) {
        // Runs before the check that this object still exists. That works because message() is
        // static and needs only the error and the endpoint, which the coroutine frame keeps.
        result = ConnectionCheck::failed(message(error, *endpoint));
    }
    // A newer test owns the state now; this answer is about what it replaced.
    if (!self || run != m_testRun)
        co_return;
    // A result about an address or key the user has changed since would mislead.
    if (prefs().remoteAddress != address || m_apiKey != key) {
        if (m_check.kind == ConnectionCheck::Kind::checking)
            setCheck({});
        co_return;
    }
    setCheck(result);
}

// Turns an error into text, from the most specific case to the least. A missing key and a refused
// one get different texts, since the user must do different things. Client errors with other
// causes, such as status 500, fall through to the general description at the end.
QString AskAIServerSectionVM::message(const std::exception& error, const AskAIEndpoint& endpoint)
{
    if (const auto* client = dynamic_cast<const VORNClientError*>(&error)) {
        if (client->errorCase() == VORNClientError::Case::unauthenticated)
            return localized("askai.server.test.needs_key", "The server needs an API key.");
        if (client->errorCase() == VORNClientError::Case::http && (client->status() == 401 || client->status() == 403))
            return localized("askai.server.test.key_rejected", "The server did not accept this API key.");
    }
    // A transport failure means no answer came; a redirect that was not
    // followed is an answer, and says where it pointed.
    const auto* transport = dynamic_cast<const VORNTransportError*>(&error);
    // Must come before the general transport case, which would otherwise report a server that did
    // answer as unreachable.
    if (transport && transport->isRedirectRefusal())
        return transport->transportText();
    if (transport)
        return localized("askai.server.test.unreachable", "Couldn't reach %1:%2.").arg(endpoint.host).arg(endpoint.port);
    return vornDescription(error);
}
