// Profile, template and preset operations.
#include "Net/VORNClient.h"

#include "Net/AdminAPI.h"
#include "Net/DTO/ApplyProfileResponse.h"
#include "Net/DTO/CreateProfileRequest.h"
#include "Net/DTO/CreateProfileResponse.h"
#include "Net/DTO/CreateTemplateRequest.h"
#include "Net/DTO/CreateTemplateResponse.h"
#include "Net/DTO/DeleteResponse.h"
#include "Net/DTO/PresetBundleDTO.h"
#include "Net/PresetBundleJson.h"
#include "Net/DTO/ProfileListResponse.h"
#include "Net/DTO/TemplateListResponse.h"
#include "Net/DTO/UpdateProfileRequest.h"
#include "Net/DTO/UpdateProfileResponse.h"
#include "Net/DTO/UpdateTemplateRequest.h"
#include "Net/DTO/UpdateTemplateResponse.h"

namespace {

// Has no trailing slash because it is used as it stands, for listing and for creating. The path of
// a single template comes from AdminAPI::profileTemplate.
const QString kTemplates = QStringLiteral("/admin/api/profile-templates");

// Listing and creating use this same path and differ only in the verb, so it is built in one
// place.
QString modelProfiles(const QString& id)
{
    return AdminAPI::model(id, QStringLiteral("/profiles"));
}

} // namespace

QCoro::Task<ProfileListResponse> VORNClient::listModelProfiles(QString id)
{
    return request<ProfileListResponse>("GET", modelProfiles(id));
}

// Bodies of profiles and templates go through withSettings, not post. It is told the verb, so
// creating can use POST and updating PUT.
QCoro::Task<CreateProfileResponse> VORNClient::createModelProfile(QString id, CreateProfileRequest body)
{
    return withSettings<CreateProfileResponse>("POST", modelProfiles(id), std::move(body));
}

// The profile is found by id and name in the path, apart from whatever the body holds. Both are
// QStrings, so their order matters: model first, then profile.
QCoro::Task<UpdateProfileResponse> VORNClient::updateModelProfile(QString id, QString name, UpdateProfileRequest body)
{
    return withSettings<UpdateProfileResponse>("PUT", AdminAPI::modelProfile(id, name), std::move(body));
}

QCoro::Task<DeleteResponse> VORNClient::deleteModelProfile(QString id, QString name)
{
    return request<DeleteResponse>("DELETE", AdminAPI::modelProfile(id, name));
}

// Sends no body: the model and the profile name in the path say everything.
QCoro::Task<ApplyProfileResponse> VORNClient::applyProfileToModel(QString id, QString name)
{
    return request<ApplyProfileResponse>("POST", AdminAPI::applyModelProfile(id, name));
}

QCoro::Task<TemplateListResponse> VORNClient::listProfileTemplates()
{
    return request<TemplateListResponse>("GET", kTemplates);
}

QCoro::Task<CreateTemplateResponse> VORNClient::createProfileTemplate(CreateTemplateRequest body)
{
    return withSettings<CreateTemplateResponse>("POST", kTemplates, std::move(body));
}

// Templates are addressed by name alone, since they belong to no single model.
QCoro::Task<UpdateTemplateResponse> VORNClient::updateProfileTemplate(QString name, UpdateTemplateRequest body)
{
    return withSettings<UpdateTemplateResponse>("PUT", AdminAPI::profileTemplate(name), std::move(body));
}

QCoro::Task<DeleteResponse> VORNClient::deleteProfileTemplate(QString name)
{
    return request<DeleteResponse>("DELETE", AdminAPI::profileTemplate(name));
}

// The id is the model that receives the settings and the name is the template. The answer has the
// same type as applyProfileToModel, so callers can treat both the same way.
QCoro::Task<ApplyProfileResponse> VORNClient::applyTemplateToModel(QString id, QString name)
{
    return request<ApplyProfileResponse>("POST", AdminAPI::applyModelTemplate(id, name));
}

// A coroutine because the raw body has to be awaited before PresetBundleJson can parse it. The
// usual request call would decode it without that step.
QCoro::Task<PresetBundleDTO> VORNClient::refreshPresetBundle()
{
    // Read kind by kind: a preset's 0.0 must stay a real in the store and its cache.
    Exchange exchange{"POST", QStringLiteral("/admin/api/presets/refresh"), Query(), std::nullopt, std::nullopt};
    auto sending = sendForBody(std::move(exchange));
    const QByteArray body = co_await std::move(sending);
    // An exception from sending or parsing passes through the task to whoever awaits it; nothing
    // is caught here.
    co_return PresetBundleJson::parse(body);
}
