// Profile and template flows: apply, rename, expose, save the working settings
// as a new profile or over an existing one, and the name the save-as panel
// suggests. A failure puts its text into lastError and ends the flow; success
// ends with a full reload, which drops unsaved edits and resolves the active
// profile anew.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsRequestOutcome.h"
#include "Net/DTO/ApplyProfileResponse.h"
#include "Net/DTO/CreateProfileRequest.h"
#include "Net/DTO/CreateProfileResponse.h"
#include "Net/DTO/CreateTemplateRequest.h"
#include "Net/DTO/CreateTemplateResponse.h"
#include "Net/DTO/UpdateProfileRequest.h"
#include "Net/DTO/UpdateProfileResponse.h"
#include "Net/DTO/UpdateTemplateRequest.h"
#include "Net/DTO/UpdateTemplateResponse.h"
#include "Net/VORNClient.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

// "u-" and 28 characters of a random UUID: never shown, never renamed.
QString newIdentityName()
{
    return QStringLiteral("u-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().left(28);
}

// Applying a template (global) or a model profile to a model.
QCoro::Task<RequestFailure> applyRequest(std::shared_ptr<VORNClient> client, ProfileScope scope, QString modelID,
                                         QString name)
{
    if (scope == ProfileScope::global)
        return failureOf(client->applyTemplateToModel(modelID, name));
    return failureOf(client->applyProfileToModel(modelID, name));
}

// A new template (global) or model profile with these settings.
QCoro::Task<RequestFailure> createRequest(std::shared_ptr<VORNClient> client, ProfileScope scope, QString modelID,
                                          QString name, QString displayName, AnyCodable::Map settings)
{
    if (scope == ProfileScope::global) {
        CreateTemplateRequest body;
        body.name = name;
        body.displayName = displayName;
        body.settings = settings;
        return failureOf(client->createProfileTemplate(body));
    }
    CreateProfileRequest body;
    body.name = name;
    body.displayName = displayName;
    body.settings = settings;
    return failureOf(client->createModelProfile(modelID, body));
}

// New settings for a template (global) or model profile.
QCoro::Task<RequestFailure> settingsUpdate(std::shared_ptr<VORNClient> client, ProfileScope scope, QString modelID,
                                           QString name, AnyCodable::Map settings)
{
    if (scope == ProfileScope::global) {
        UpdateTemplateRequest body;
        body.settings = settings;
        return failureOf(client->updateProfileTemplate(name, body));
    }
    UpdateProfileRequest body;
    body.settings = settings;
    return failureOf(client->updateModelProfile(modelID, name, body));
}

}

bool ModelSettingsScreenVM::reportedFailure(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    setLastError(vornDescription(failure));
    refreshProfileDirty();  // the edits stay, and an autosave held for the flow is due again
    return true;
}

QCoro::Task<> ModelSettingsScreenVM::reloadIfStill(QString modelID, std::shared_ptr<VORNClient> client)
{
    if (m_modelID != modelID)
        co_return;
    auto reload = load(modelID, client, false);
    co_await reload;
}

QCoro::Task<> ModelSettingsScreenVM::applyChip(ProfileScope scope, QString name, std::shared_ptr<VORNClient> client)
{
    if (scope == ProfileScope::preset)
        co_return;  // presets go through applyPreset
    // An autosave landing after the apply would write the edits back over the profile.
    cancelPendingAutoSave();
    const QString modelID = m_modelID;
    QPointer<ModelSettingsScreenVM> self(this);
    auto apply = applyRequest(client, scope, modelID, name);
    const auto outcome = co_await apply;
    if (!self || reportedFailure(outcome.error))
        co_return;
    auto reload = reloadIfStill(modelID, client);
    co_await reload;
}

QCoro::Task<> ModelSettingsScreenVM::applyPreset(PresetEntry entry, std::shared_ptr<VORNClient> client)
{
    cancelPendingAutoSave();
    QPointer<ModelSettingsScreenVM> self(this);
    const QString modelID = m_modelID;
    const bool exists = std::any_of(m_profiles.cbegin(), m_profiles.cend(),
                                    [&entry](const ProfileDTO& profile) { return profile.name == entry.name; });
    if (exists) {
        // The profile made from this preset earlier may hold the settings of an
        // older bundle; it takes the preset's settings as shown before it is applied.
        auto update = settingsUpdate(client, ProfileScope::model, modelID, entry.name, entry.settings);
        const RequestFailure updated = co_await update;
        if (!self || reportedFailure(updated.error))
            co_return;
    } else {
        CreateProfileRequest body;
        body.name = entry.name;
        body.displayName = entry.displayName;
        body.description = entry.description;
        body.settings = entry.settings;
        // A failed create (for one that exists on the server already) does not stop the apply.
        auto create = failureOf(client->createModelProfile(modelID, body));
        const RequestFailure ignored = co_await create;
        Q_UNUSED(ignored)
        if (!self)
            co_return;
    }
    auto apply = applyRequest(client, ProfileScope::model, modelID, entry.name);
    const auto applied = co_await apply;
    if (!self || reportedFailure(applied.error))
        co_return;
    auto reload = load(m_modelID, client, false);
    co_await reload;
}

QCoro::Task<> ModelSettingsScreenVM::renameTemplate(QString from, QString to, std::shared_ptr<VORNClient> client)
{
    UpdateTemplateRequest body;
    body.displayName = to;
    auto change = reloadUnlessFailed(failureOf(client->updateProfileTemplate(from, body)), client);
    co_await change;
}

QCoro::Task<> ModelSettingsScreenVM::renameModelProfile(QString from, QString to, std::shared_ptr<VORNClient> client)
{
    UpdateProfileRequest body;
    body.displayName = to;
    auto change = reloadUnlessFailed(failureOf(client->updateModelProfile(m_modelID, from, body)), client);
    co_await change;
}

QCoro::Task<> ModelSettingsScreenVM::setExposeAsModel(QString name, bool exposed, std::shared_ptr<VORNClient> client)
{
    UpdateProfileRequest body;
    body.exposeAsModel = exposed;
    auto change = reloadUnlessFailed(failureOf(client->updateModelProfile(m_modelID, name, body)), client);
    co_await change;
}

QCoro::Task<> ModelSettingsScreenVM::reloadUnlessFailed(QCoro::Task<RequestFailure> change,
                                                        std::shared_ptr<VORNClient> client)
{
    QPointer<ModelSettingsScreenVM> self(this);
    const RequestFailure failure = co_await change;
    if (!self || reportedFailure(failure.error))
        co_return;
    auto reload = load(m_modelID, client, false);
    co_await reload;
}

QCoro::Task<> ModelSettingsScreenVM::saveWorkingAs(ProfileScope scope, QString name, std::shared_ptr<VORNClient> client)
{
    const QString modelID = m_modelID;
    const QString displayName = name.trimmed();
    const QString identity = newIdentityName();
    if (displayName.isEmpty() || scope == ProfileScope::preset || !validateWorkingSettings())
        co_return;
    const AnyCodable::Map settings = currentSettingsDict();
    cancelPendingAutoSave();  // the new profile carries the edits
    QPointer<ModelSettingsScreenVM> self(this);
    auto create = createRequest(client, scope, modelID, identity, displayName, settings);
    const RequestFailure created = co_await create;
    if (!self || reportedFailure(created.error))
        co_return;
    auto apply = applyRequest(client, scope, modelID, identity);
    const auto applied = co_await apply;
    if (!self || reportedFailure(applied.error))
        co_return;
    auto reload = reloadIfStill(modelID, client);
    co_await reload;
}

QCoro::Task<> ModelSettingsScreenVM::updateProfileWithWorking(ProfileScope scope, QString name,
                                                              std::shared_ptr<VORNClient> client)
{
    const QString modelID = m_modelID;
    if (scope == ProfileScope::preset || !validateWorkingSettings())
        co_return;
    const AnyCodable::Map settings = currentSettingsDict();
    cancelPendingAutoSave();  // the profile carries the edits
    QPointer<ModelSettingsScreenVM> self(this);
    auto update = settingsUpdate(client, scope, modelID, name, settings);
    const RequestFailure updated = co_await update;
    if (!self || reportedFailure(updated.error))
        co_return;
    if (m_activeProfileName == name && m_activeProfileScope == scope) {
        auto apply = applyRequest(client, scope, modelID, name);
        const auto applied = co_await apply;
        if (!self || reportedFailure(applied.error))
            co_return;
    }
    auto reload = reloadIfStill(modelID, client);
    co_await reload;
}

QString ModelSettingsScreenVM::suggestSaveAsName() const
{
    const ActiveProfileState state = activeProfileState();
    const bool copyOfBase = state.state == ActiveProfileState::Case::working && state.named;
    const QString base = copyOfBase ? profileDisplayName(state.named->scope, state.named->name) + QStringLiteral("-copy")
                                    : QStringLiteral("profile-1");
    QSet<QString> taken;
    for (const QList<ProfileDTO>* list : {&m_templates, &m_profiles}) {
        for (const ProfileDTO& profile : *list)
            taken.insert(profile.displayName);
    }
    if (!taken.contains(base))
        return base;
    static const QRegularExpression trailingNumber(QStringLiteral("-\\d+$"));
    const QString stem = QString(base).remove(trailingNumber);
    for (int number = 2;; ++number) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(number);
        if (!taken.contains(candidate))
            return candidate;
    }
}
