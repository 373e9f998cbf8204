/*
 * Keeps the typed or generated API key apart from the stored one fetched for display, and turns
 * the user's actions into requests. Draft, revealed key and show flag change together through
 * update(), which emits once; the copied and saving flags have setters of their own. The object
 * may be destroyed while a coroutine waits, so each tests a QPointer after its wait before
 * touching members. A save goes through the screen's applyApiKey() first; configuration and client
 * follow once the server has accepted the key.
 */
#include "AppView/ViewModels/Security/SecurityAPIKeyEditorVM.h"

#include "AppView/AppServices.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "Config/APIKeyGenerator.h"
#include "Config/APIKeyRules.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/ClipboardText.h"
#include "Shared/Localized.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int copiedFeedbackMs = 1400;

}

SecurityAPIKeyEditorVM::SecurityAPIKeyEditorVM(SecurityScreenVM& vm, AppServices& services, QObject* parent)
    : QObject(parent)
    , vm(vm)
    , services(services)
{
    // canCopy() and sublabel() read apiKeySet() from the screen, so its changes must reach this
    // object's listeners too.
    connect(&vm, &SecurityScreenVM::changed, this, &SecurityAPIKeyEditorVM::changed);
}

bool SecurityAPIKeyEditorVM::isDirty() const
{
    return !SettingsNumberText::trimmedBlanks(m_draft).isEmpty();
}

bool SecurityAPIKeyEditorVM::canSave() const
{
    return isDirty() && APIKeyRules::isAcceptable(m_draft) && !m_saving;
}

bool SecurityAPIKeyEditorVM::canCopy() const
{
    return !m_draft.isEmpty() || vm.apiKeySet();
}

QString SecurityAPIKeyEditorVM::fieldText() const
{
    if (!m_draft.isEmpty() || !m_showKey)
        return m_draft;
    return m_revealedStored;
}

void SecurityAPIKeyEditorVM::setFieldText(const QString& text)
{
    if (text != m_draft)
        vm.fieldEdited(SecurityScreenVM::apiKeyField());
    // Typing "e" after a revealed "abcd" arrives here as "abcde": it becomes the draft and the
    // revealed key is dropped.
    update(text, QString(), m_showKey);
}

QString SecurityAPIKeyEditorVM::sublabel() const
{
    if (vm.apiKeySet())
        return localized("security.api_key.sublabel.set",
                         "Used to authenticate /v1 and admin requests. ≥ 4 printable chars, no whitespace.",
                         "Sublabel below the API key field when a key is already configured");
    return localized("security.api_key.sublabel.unset",
                     "Set one before exposing the server. ≥ 4 printable chars, no whitespace.",
                     "Sublabel below the API key field when no key is configured");
}

void SecurityAPIKeyEditorVM::update(QString draft, QString revealed, bool showKey)
{
    if (draft == m_draft && revealed == m_revealedStored && showKey == m_showKey)
        return;
    // The parameters are copies, so callers can pass m_draft or m_revealedStored themselves and
    // still have them moved back in.
    m_draft = std::move(draft);
    m_revealedStored = std::move(revealed);
    m_showKey = showKey;
    emit changed();
}

void SecurityAPIKeyEditorVM::setCopied(bool on)
{
    if (on == m_copied)
        return;
    m_copied = on;
    emit changed();
}

void SecurityAPIKeyEditorVM::setSaving(bool on)
{
    if (on == m_saving)
        return;
    m_saving = on;
    emit changed();
}

void SecurityAPIKeyEditorVM::generate()
{
    update(APIKeyGenerator::random(), QString(), true);
}

QCoro::Task<> SecurityAPIKeyEditorVM::toggleShowKey()
{
    if (m_showKey) {
        update(m_draft, QString(), false);
        co_return;
    }
    // A draft can be shown without a request, and without a stored key there is nothing to fetch.
    if (!m_draft.isEmpty() || !vm.apiKeySet()) {
        update(m_draft, m_revealedStored, true);
        co_return;
    }
    QPointer<SecurityAPIKeyEditorVM> self = this;
    try {
        auto request = services.client().revealApiKey();
        // m_draft is read again after this wait, so text typed meanwhile is kept and takes
        // precedence over the fetched key in fieldText().
        const QString key = co_await request;
        if (self)
            update(m_draft, key, true);
    } catch (const std::exception& error) {
        if (self)
            vm.setLastError(vornDescription(error));
    }
}

QCoro::Task<> SecurityAPIKeyEditorVM::copyToClipboard()
{
    QPointer<SecurityAPIKeyEditorVM> self = this;
    QString text = m_draft;
    if (text.isEmpty()) {
        try {
            // The key is fetched for the clipboard alone: it does not enter m_revealedStored, so
            // the field stays as it was.
            auto request = services.client().revealApiKey();
            text = co_await request;
        } catch (const std::exception& error) {
            if (self)
                vm.setLastError(vornDescription(error));
            co_return;
        }
        if (!self)
            co_return;
    }
    ::copyToClipboard(text, ClipboardText::secret);
    setCopied(true);
    QTimer::singleShot(copiedFeedbackMs, this, [this] { setCopied(false); });
}

QCoro::Task<> SecurityAPIKeyEditorVM::save()
{
    if (!canSave())
        co_return;
    // Set before the first wait: canSave() is false from here on, and a second save() returns at
    // once.
    setSaving(true);
    QPointer<SecurityAPIKeyEditorVM> self = this;
    const QString key = SettingsNumberText::trimmedBlanks(m_draft);
    auto applying = vm.applyApiKey(key, services.client());
    const bool saved = co_await applying;
    if (!self)
        co_return;
    if (saved) {
        // After a refusal applyApiKey() gives false instead of throwing: this block is skipped and
        // the draft stays for another try.
        AppConfig config = services.config();
        config.apiKey = key;
        services.setConfig(config);
        VORNClient& client = services.client();
        client.setHost(AppConfig::connectableHost(services.config().bindAddress));
        client.setPort(services.config().port);
        client.setApiKey(services.config().apiKey);
        update(QString(), QString(), false);
    }
    setSaving(false);
}
