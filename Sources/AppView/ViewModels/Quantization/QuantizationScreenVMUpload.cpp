// The hub upload flow of the quantization view model: the token, its
// validation by the server and its place in the user's keyring, the owner and
// the start of an upload.
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"

#include "Net/DTO/HFUploadStartResponse.h"
#include "Net/DTO/HFValidateTokenResponse.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"

#include <QPointer>

namespace {

// Unlike QString::trimmed(), this stops at a line break. " my-model \n" has 11 characters: start
// moves to 1, end stays at 11 because the last one is a line feed, and "my-model \n" is left. Text
// of blanks alone gives an empty string, since both loops stop once start meets end.
QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Also shown while nothing has been stored yet, so it doubles as the general hint about where the
// token goes.
QString keptNote()
{
    return localized("quant.upload_modal.token.sub", "Stored in the system keyring. Needs write access.",
                     "Sublabel of the hub access token");
}

QString storingNote()
{
    return localized("quant.upload_modal.token.sub.storing", "Storing in the system keyring…",
                     "Sublabel of the hub access token while the keyring has not yet answered a store");
}

QString readingNote()
{
    return localized("quant.upload_modal.token.sub.reading", "The system keyring has not answered yet.",
                     "Sublabel of the hub access token while the keyring has not yet answered a read");
}

QString unreadNote()
{
    return localized("quant.upload_modal.token.sub.unread", "Not read: the system keyring did not answer.",
                     "Sublabel of the hub access token when the keyring did not answer a read in time");
}

QString refusedNote()
{
    return localized("quant.upload_modal.token.sub.refused",
                     "Not stored: the system keyring refused it.",
                     "Sublabel of the hub access token when the keyring refused to store it");
}

QString unansweredNote()
{
    return localized("quant.upload_modal.token.sub.timed_out",
                     "Not stored: the system keyring did not answer.",
                     "Sublabel of the hub access token when the keyring did not answer in time");
}

// Shared by the awaited answer and the late one, so both map a result to the same state. A timeout
// leaves the switch and takes the last return, which gives every path a value.
QuantizationScreenVM::TokenStorage storageAfter(Keychain::WriteResult result)
{
    switch (result) {
    case Keychain::WriteResult::stored:
        return QuantizationScreenVM::TokenStorage::stored;
    case Keychain::WriteResult::refused:
        return QuantizationScreenVM::TokenStorage::refused;
    case Keychain::WriteResult::timedOut:
        break;
    }
    return QuantizationScreenVM::TokenStorage::timedOut;
}

} // namespace

QuantizationScreenVM::TokenStore QuantizationScreenVM::TokenStore::keychain(std::chrono::milliseconds deadline)
{
    // Both closures copy the deadline, so they stay usable after this call has returned.
    return {[deadline] { return Keychain::read(Keychain::huggingFaceToken(), deadline); },
            [deadline](QString token, LateOutcome late) {
                return Keychain::write(std::move(token), Keychain::huggingFaceToken(), deadline, std::move(late));
            }};
}

void QuantizationScreenVM::setUploadTarget(const std::optional<ZQTaskDTO>& task)
{
    if (assign(m_uploadTarget, task))
        emit uploadChanged();
}

void QuantizationScreenVM::setUploadToken(const QString& token)
{
    // Setting the same text again changes nothing: a read or store under way keeps its ticket and
    // the storage note stays.
    if (token == m_uploadToken)
        return;
    // The result is not needed here, as the signal below goes out for the new token anyway.
    m_uploadRefused.edited(uploadTokenField());
    m_uploadToken = token;
    // What the keyring did with the last validated token says nothing of this one.
    m_tokenStoreOrder.supersede();
    m_uploadTokenStorage = TokenStorage::none;
    emit uploadChanged();
}

void QuantizationScreenVM::uploadFieldEdited(const QString& key)
{
    if (m_uploadRefused.edited(key))
        emit uploadChanged();
}

void QuantizationScreenVM::setUploadNamespace(const QString& owner)
{
    if (assign(m_uploadNamespace, owner))
        emit uploadChanged();
}

void QuantizationScreenVM::setUploadTokenStorage(TokenStorage storage)
{
    if (assign(m_uploadTokenStorage, storage))
        emit uploadChanged();
}

void QuantizationScreenVM::setLastUploadError(std::optional<QString> text)
{
    // A new message (or none) no longer names the field the old one refused.
    if (assign(m_lastUploadError, std::move(text))) {
        // Only a changed message clears the mark. Callers that mark a field must therefore do so
        // after this call, or their mark would be wiped here.
        m_uploadRefused.clear();
        emit uploadChanged();
    }
}

// ---- the hub upload

QCoro::Task<> QuantizationScreenVM::validateUploadToken(VORNClient* client)
{
    // The trimmed copy is both what the server validates and what is stored later, whatever the
    // field holds by then.
    const QString token = m_uploadToken.trimmed();
    if (token.isEmpty()) {
        setLastUploadError(localized("quant.upload.error.empty_token", "Token is empty", "Upload sheet error"));
        // On a second try with the token still empty the message is unchanged and the setter emits
        // nothing, so a mark newly set here needs its own signal.
        if (m_uploadRefused.set(uploadTokenField()))
            emit uploadChanged();
        co_return;
    }
    // The members are written directly so that one signal announces the whole new state. The
    // setter for the error is bypassed, hence the explicit clearing of the mark.
    m_isValidatingToken = true;
    m_lastUploadError.reset();
    m_uploadRefused.clear();
    // Makes a keyring read or store still waiting stale, so its answer can neither replace the
    // token nor change the note during this validation.
    m_tokenStoreOrder.supersede();
    m_uploadTokenStorage = TokenStorage::none;
    emit uploadChanged();
    // The view model may be destroyed while the coroutine is suspended. The pointer is null then,
    // and no member may be touched after a wait before it has been checked.
    QPointer<QuantizationScreenVM> self = this;
    bool validated = false;
    try {
        auto request = client->validateHFToken(token);
        HFValidateTokenResponse reply = co_await request;
        if (!self)
            co_return;
        m_uploadValidatedUsername = reply.username;
        m_uploadOrgs = std::move(reply.orgs);
        // Every validation goes back to the account's own namespace.
        m_uploadNamespace = reply.username;
        validated = true;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // A failure also drops the result of an earlier validation, so no owner or organisation of
        // a previous token remains on offer.
        m_uploadValidatedUsername.reset();
        m_uploadOrgs.clear();
        m_uploadNamespace.clear();
        m_lastUploadError = localized("quant.upload.error.validate_failed", "Validate failed: %1", "Upload sheet error")
                                .arg(vornDescription(error));
        m_uploadRefused.set(uploadTokenField());
    }
    m_isValidatingToken = false;
    emit uploadChanged();
    // The keyring may wait on a prompt nobody answers: the sheet does not.
    if (validated)
        storeUploadToken(token);
}

QCoro::Task<> QuantizationScreenVM::readStoredToken()
{
    // The ticket is taken before the wait. If the user types a token meanwhile, setUploadToken()
    // supersedes it, the check below fails, and the storage state that setter chose stands.
    const quint64 ticket = m_tokenStoreOrder.ask();
    setUploadTokenStorage(TokenStorage::reading);
    QPointer<QuantizationScreenVM> self = this;
    auto reading = m_tokens.read();
    const Keychain::Reading stored = co_await reading;
    // A token typed or validated meanwhile is the user's: the stored one does not replace it.
    if (!self || !m_tokenStoreOrder.accept(ticket))
        co_return;
    if (stored.value && !stored.value->isEmpty())
        setUploadToken(*stored.value);
    // Needed even after a token was taken over: if it equals the current one, setUploadToken()
    // returns early and the state would remain at reading.
    setUploadTokenStorage(stored.answered ? TokenStorage::none : TokenStorage::unread);
}

QCoro::Task<> QuantizationScreenVM::storeUploadToken(QString token)
{
    const quint64 ticket = m_tokenStoreOrder.ask();
    setUploadTokenStorage(TokenStorage::storing);
    QPointer<QuantizationScreenVM> self = this;
    // A keyring that answers after the wait (a prompt answered late) still has the last word.
    auto late = [self, ticket](Keychain::WriteResult result) {
        // Checks the ticket without accepting it, since the timeout has normally been accepted
        // under the same ticket already. For example, timedOut becomes stored when the prompt is
        // confirmed late, unless the token was edited or validated again in between.
        if (self && self->m_tokenStoreOrder.isCurrent(ticket))
            self->setUploadTokenStorage(storageAfter(result));
    };
    auto storing = m_tokens.write(std::move(token), late);
    const Keychain::WriteResult result = co_await storing;
    if (!self || !m_tokenStoreOrder.accept(ticket))
        co_return;
    setUploadTokenStorage(storageAfter(result));
}

QString QuantizationScreenVM::uploadTokenNote() const
{
    switch (m_uploadTokenStorage) {
    case TokenStorage::reading:
        return readingNote();
    case TokenStorage::unread:
        return unreadNote();
    case TokenStorage::storing:
        return storingNote();
    case TokenStorage::refused:
        return refusedNote();
    case TokenStorage::timedOut:
        return unansweredNote();
    case TokenStorage::none:
    case TokenStorage::stored:
        break;
    }
    return keptNote();
}

bool QuantizationScreenVM::uploadTokenNotStored() const
{
    // Reading and storing do not count, as their outcome is still open.
    return m_uploadTokenStorage == TokenStorage::refused || m_uploadTokenStorage == TokenStorage::timedOut ||
           m_uploadTokenStorage == TokenStorage::unread;
}

QStringList QuantizationScreenVM::uploadTokenNotes()
{
    // A note added to uploadTokenNote() must be added here too, since this list promises every
    // text that one can return.
    return {keptNote(), readingNote(), unreadNote(), storingNote(), refusedNote(), unansweredNote()};
}

HFUploadStartRequest QuantizationScreenVM::uploadRequest(const QString& repoName, const QString& readmeSourcePath,
                                                         bool redownloadNotice, bool isPrivate) const
{
    // The token travels trimmed, as it was validated and stored: a pasted
    // token with a line feed would validate and then fail the upload.
    return HFUploadStartRequest::make(m_uploadTarget ? m_uploadTarget->outputPath : QString(),
                                      m_uploadNamespace + u'/' + trimmedSpacesAndTabs(repoName),
                                      m_uploadToken.trimmed(), readmeSourcePath, redownloadNotice, isPrivate);
}

QString QuantizationScreenVM::trimmedRepoName(const QString& repoName) { return trimmedSpacesAndTabs(repoName); }

// The body is taken by value, so it outlives the wait and can still be encoded when a failure is
// handled.
QCoro::Task<> QuantizationScreenVM::startUpload(HFUploadStartRequest body, VORNClient* client)
{
    setLastUploadError(std::nullopt);
    QPointer<QuantizationScreenVM> self = this;
    try {
        auto request = client->startHFUpload(body);
        HFUploadStartResponse reply = co_await request;
        if (!self)
            co_return;
        // A refusal inside a successful reply sets the message but marks no field, and the list is
        // still reloaded below.
        if (!reply.success)
            setLastUploadError(localized("quant.upload.error.server_refused", "Server refused the request",
                                         "Upload sheet error"));
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        const QString description = vornDescription(error);
        setLastUploadError(
            localized("quant.upload.error.start_failed", "Upload failed: %1", "Upload sheet error").arg(description));
        // The encoded body supplies the field names to look for in the error text. This follows
        // the setter for the error, which would otherwise clear the mark.
        if (m_uploadRefused.set(RefusedField::inRequest(RecordCoder::encodeValue(body).toObject().keys(), description)))
            emit uploadChanged();
        co_return;
    }
    // Without a client from start() there is no list to reload.
    if (!m_client)
        co_return;
    // A poll asked before this upload began may not list it yet. Superseding it keeps its late
    // reply from overwriting the reload.
    m_uploadTaskOrder.supersede();
    auto reload = loadUploadTasks();
    co_await reload;
    if (self)
        startPollingIfNeeded();
}
