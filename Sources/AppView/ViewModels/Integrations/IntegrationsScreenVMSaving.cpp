// The saving share of the Integrations screen's state: one field per request,
// with its check before and its follow-up or rollback after.
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"

#include "AppView/Utils/IntegrationsText.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"

#include <QPointer>

using SettingsNumberText::trimmedBlanks;
using SettingsNumberText::wholeNumber;

namespace {

using Field = IntegrationsScreenVM::Field;
using Values = IntegrationsScreenVM::Values;


// The fields sent as they stand, with the patch member each one sets.
struct PlainText {
    Field field;
    // A pointer to member lets patchFor() copy any row with one expression, whatever the field.
    QString Values::*value;
    std::optional<QString> GlobalSettingsPatch::*patch;
};
// patchFor() searches this table before its switch. A field that is in neither the table nor one
// of the switches yields no patch, and save() then returns without sending.
const PlainText plainTexts[] = {
    {Field::claudeMode, &Values::claudeMode, &GlobalSettingsPatch::claudeCodeMode},
    {Field::opusModel, &Values::opusModel, &GlobalSettingsPatch::claudeCodeOpusModel},
    {Field::sonnetModel, &Values::sonnetModel, &GlobalSettingsPatch::claudeCodeSonnetModel},
    {Field::haikuModel, &Values::haikuModel, &GlobalSettingsPatch::claudeCodeHaikuModel},
    {Field::codexModel, &Values::codexModel, &GlobalSettingsPatch::integrationsCodexModel},
    {Field::opencodeModel, &Values::opencodeModel, &GlobalSettingsPatch::integrationsOpencodeModel},
    {Field::openclawModel, &Values::openclawModel, &GlobalSettingsPatch::integrationsOpenclawModel},
    {Field::piModel, &Values::piModel, &GlobalSettingsPatch::integrationsPiModel},
    {Field::openclawToolsProfile, &Values::openclawToolsProfile, &GlobalSettingsPatch::integrationsOpenclawToolsProfile},
    {Field::hermesModel, &Values::hermesModel, &GlobalSettingsPatch::integrationsHermesModel},
    {Field::copilotModel, &Values::copilotModel, &GlobalSettingsPatch::integrationsCopilotModel},
    {Field::dshModel, &Values::dshModel, &GlobalSettingsPatch::integrationsDshModel},
    {Field::vibeModel, &Values::vibeModel, &GlobalSettingsPatch::integrationsVibeModel},
    {Field::brumoKvFormat, &Values::brumoKvFormat, &GlobalSettingsPatch::brumoKvFormat},
    {Field::brumoActivations, &Values::brumoActivations, &GlobalSettingsPatch::brumoActivations},
};

// The typed values with the setting each is sent as.
struct TypedText {
    QString Values::*value;
    const char* key;
};
// fieldKey() looks up a typed member here to mark its input as refused. The keys are setting
// names, the same kind that save() reads from the encoded patch when the server refuses a request.
constexpr TypedText typedTexts[] = {
    {&Values::brumoPathDraft, "brumo_path"},
    {&Values::brumoMaxMemoryGb, "brumo_max_memory_gb"},
    {&Values::brumoSsdCacheGb, "brumo_ssd_cache_gb"},
    {&Values::markitdownMaxFileSizeText, "markitdown_max_file_size_mb"},
    {&Values::markitdownMaxFilesText, "markitdown_max_files_per_request"},
    {&Values::mcpConfigPath, "mcp_config"},
};

// Depends on the order of the Field enumerators: markitdownEnabled and everything declared after
// it count as converter fields. A new field placed behind it would get the converter's busy mark
// in save().
bool isConverterField(Field field)
{
    return field >= Field::markitdownEnabled;
}

QString brumoLimitsInvalid()
{
    return localized("integrations.brumo.limits.invalid",
                     "Enter whole gigabytes, or leave the field empty for automatic.");
}

QString markitdownLimitsInvalid()
{
    return localized("integrations.markitdown.limits.invalid", "Enter a whole number greater than zero.");
}

}

QString IntegrationsScreenVM::fieldKey(QString Values::*member)
{
    return RefusedField::keyIn(typedTexts, member);
}

// A changed message also drops the mark on the refused input, since that mark belonged to the
// previous error. Setting the same message again keeps the mark and emits nothing.
void IntegrationsScreenVM::setLastError(const std::optional<QString>& error)
{
    // clear() runs only when the message differs, because of the short circuit.
    const bool unnamed = error != m_lastError && m_refused.clear();
    if (error != m_lastError)
        m_lastError = error;
    else if (!unnamed)
        return;
    emit changed();
}

void IntegrationsScreenVM::refuse(const QString& text, const QString& key)
{
    // The message has to go first: setLastError() clears the mark when the text changes, so a key
    // set before it would be lost.
    setLastError(text);
    // Needed for a repeated message on another input, where setLastError() stays silent but the
    // mark moves. Both converter limits share one text, for example.
    if (m_refused.set(key))
        emit changed();
}

void IntegrationsScreenVM::fieldEdited(const QString& key)
{
    // Only a change that m_refused reports leads to a redraw, so ordinary typing does not signal
    // from here.
    if (m_refused.edited(key))
        emit changed();
}

// Sends one field and then brings m_known up to date through followUp(), or restores the shown
// value through rollBack(). `client` is held by reference across the awaits and must outlive the
// coroutine.
QCoro::Task<> IntegrationsScreenVM::save(Field field, VORNClient& client)
{
    // A converter field already on its way is not sent twice. Other fields are never put into this
    // set, so their saves can overlap.
    if (m_savingMarkitdownFields.contains(field))
        co_return;
    // Must come before the field enters m_savingMarkitdownFields: converterPatch() reads that set
    // and would take a switch's own mark for a save in progress, giving no patch.
    std::optional<GlobalSettingsPatch> patch = patchFor(field);
    if (!patch)
        co_return;
    // The object can be destroyed while the request runs, so members are touched after an await
    // only if this pointer is still set.
    QPointer<IntegrationsScreenVM> self = this;
    const bool converter = isConverterField(field);
    if (converter) {
        m_savingMarkitdownFields.insert(field);
        emit changed();
    }
    // Keeps the follow-up outside the try block, so an exception from it would not be handled as a
    // failed save and rolled back.
    bool sent = false;
    try {
        auto updating = client.updateGlobalSettings(*patch);
        co_await updating;
        sent = true;
    } catch (const std::exception& error) {
        if (self) {
            const QString description = vornDescription(error);
            // The encoded patch supplies the names of the settings in this request, from which the
            // one to mark is picked with the help of the error text.
            refuse(description, RefusedField::inRequest(RecordCoder::encodeValue(*patch).toObject().keys(), description));
            // m_known has not been changed yet at this point, so it still holds the value from
            // before the save.
            rollBack(field);
        }
    }
    if (self && sent) {
        setLastError(std::nullopt);
        auto following = followUp(field, *patch, client);
        co_await following;
    }
    // Checked again because followUp() awaits too. The mark is removed after success and failure
    // alike, otherwise the field could not be saved again.
    if (self && converter) {
        m_savingMarkitdownFields.remove(field);
        emit changed();
    }
}

// Builds a patch holding the wanted field's setting, or both limits for brumoLimits. An empty
// result means there is nothing to send, and a refused input has been reported by then.
std::optional<GlobalSettingsPatch> IntegrationsScreenVM::patchFor(Field field)
{
    GlobalSettingsPatch patch;
    for (const PlainText& plain : plainTexts) {
        if (plain.field == field) {
            patch.*plain.patch = m_values.*plain.value;
            return patch;
        }
    }
    switch (field) {
    case Field::desktopEnabled:
        patch.claudeCodeDesktopEnabled = m_values.desktopEnabled;
        return patch;
    case Field::brumoAnePrefill:
        patch.brumoAnePrefill = m_values.brumoAnePrefill;
        return patch;
    case Field::mcpConfig:
        patch.mcpConfig = trimmedBlanks(m_values.mcpConfigPath);
        return patch;
    case Field::brumoPath:
        patch.brumoPath = trimmedBlanks(m_values.brumoPathDraft);
        return patch;
    case Field::brumoLimits:
        return brumoLimitsPatch();
    case Field::brumoMaxConcurrentRequests: {
        const std::optional<qint64> number = wholeNumber(m_values.brumoMaxConcurrentRequests);
        // Text that gives no whole number becomes an explicit null, which is different from
        // leaving the member out of the patch.
        patch.brumoMaxConcurrentRequests = number ? PatchOptionalInt(*number) : PatchOptionalInt::null();
        return patch;
    }
    default:
        return converterPatch(field);
    }
}

// Both limits travel together, an empty one as an explicit null (automatic).
std::optional<GlobalSettingsPatch> IntegrationsScreenVM::brumoLimitsPatch()
{
    const std::optional<PatchOptionalInt> memory = IntegrationsText::gigabytesPatch(m_values.brumoMaxMemoryGb, 1);
    // The second text is looked at only when the first is valid, so with two bad texts the refusal
    // names the memory limit and one message is shown.
    const std::optional<PatchOptionalInt> ssdCache =
        memory ? IntegrationsText::gigabytesPatch(m_values.brumoSsdCacheGb, 0) : std::nullopt;
    if (!memory || !ssdCache) {
        // `memory` being set means the cache text failed; the key follows from that.
        refuse(brumoLimitsInvalid(), fieldKey(memory ? &Values::brumoSsdCacheGb : &Values::brumoMaxMemoryGb));
        return std::nullopt;
    }
    GlobalSettingsPatch patch;
    patch.brumoMaxMemoryGb = *memory;
    patch.brumoSsdCacheGb = *ssdCache;
    return patch;
}

// Unlike the other fields, converter fields are compared with m_known first, and an unchanged
// value sends no request.
std::optional<GlobalSettingsPatch> IntegrationsScreenVM::converterPatch(Field field)
{
    GlobalSettingsPatch patch;
    const MarkitdownSettings& known = m_known.markitdown;
    // The two switches share one lock: while either is being saved, neither gives a patch.
    const bool switchSaving = m_savingMarkitdownFields.contains(Field::markitdownEnabled)
                              || m_savingMarkitdownFields.contains(Field::markitdownExposeModel);
    // Shared by the two numeric limits. With 25 loaded, " 25 " is trimmed and sends nothing, "0"
    // is refused, and "30" gives a patch of 30.
    const auto limit = [&](QString Values::*typed, qint64 loaded,
                           std::optional<qint64> GlobalSettingsPatch::*member) -> std::optional<GlobalSettingsPatch> {
        const std::optional<qint64> number = wholeNumber(trimmedBlanks(m_values.*typed));
        if (!number || *number <= 0) {
            refuse(markitdownLimitsInvalid(), fieldKey(typed));
            return std::nullopt;
        }
        if (*number == loaded) {
            // Back at the loaded value, a message left by an earlier refusal no longer applies and
            // is cleared.
            setLastError(std::nullopt);
            return std::nullopt;
        }
        patch.*member = *number;
        return patch;
    };
    switch (field) {
    case Field::markitdownEnabled:
        if (switchSaving || m_values.markitdownEnabled == known.enabled)
            return std::nullopt;
        patch.markitdownEnabled = m_values.markitdownEnabled;
        return patch;
    case Field::markitdownExposeModel:
        // The expose choice cannot be sent while the converter is off.
        if (!m_values.markitdownEnabled || switchSaving || m_values.markitdownExposeModel == known.exposeModel)
            return std::nullopt;
        patch.markitdownExposeModel = m_values.markitdownExposeModel;
        return patch;
    case Field::markitdownMaxFileSize:
        return limit(&Values::markitdownMaxFileSizeText, known.maxFileSizeMb, &GlobalSettingsPatch::markitdownMaxFileSizeMb);
    case Field::markitdownMaxFiles:
        return limit(&Values::markitdownMaxFilesText, known.maxFilesPerRequest,
                     &GlobalSettingsPatch::markitdownMaxFilesPerRequest);
    case Field::markitdownPdfProcessingEngine:
        if (m_values.markitdownPdfProcessingEngine == known.pdfProcessingEngine)
            return std::nullopt;
        patch.markitdownPdfProcessingEngine = m_values.markitdownPdfProcessingEngine;
        return patch;
    default:
        return std::nullopt;
    }
}

// Records in m_known what the server has accepted, since the pending and unchanged checks compare
// against it. `sent` is taken by value, so it lives in the coroutine frame across the awaits.
QCoro::Task<> IntegrationsScreenVM::followUp(Field field, GlobalSettingsPatch sent, VORNClient& client)
{
    // Worked on as a copy and assigned once at the end. The branches that await return early, so
    // this older copy cannot overwrite what was loaded meanwhile.
    Known known = m_known;
    switch (field) {
    case Field::mcpConfig:
        known.mcpConfig = *sent.mcpConfig;
        break;
    case Field::brumoPath: {
        edit(&Values::editingBrumoPath, false);
        // A new path can change the launcher's status as well, so everything is read again instead
        // of patching m_known by hand.
        auto reloading = load(client);
        co_await reloading;
        co_return;
    }
    case Field::brumoLimits:
        known.brumoLimits = {trimmedBlanks(m_values.brumoMaxMemoryGb), trimmedBlanks(m_values.brumoSsdCacheGb)};
        break;
    case Field::markitdownEnabled:
    case Field::markitdownExposeModel: {
        if (sent.markitdownEnabled)
            known.markitdown.enabled = *sent.markitdownEnabled;
        if (sent.markitdownExposeModel)
            known.markitdown.exposeModel = *sent.markitdownExposeModel;
        // Stored before the models are listed, because rollBack() in afterConverterSwitch() reads
        // m_known and must find the new value there.
        assign(m_known, known);
        auto refreshing = afterConverterSwitch(field, client);
        co_await refreshing;
        co_return;
    }
    case Field::markitdownMaxFileSize:
        known.markitdown.maxFileSizeMb = *sent.markitdownMaxFileSizeMb;
        // Replaces the typed text by the plain number, so " 50 " becomes "50".
        edit(&Values::markitdownMaxFileSizeText, QString::number(known.markitdown.maxFileSizeMb));
        break;
    case Field::markitdownMaxFiles:
        known.markitdown.maxFilesPerRequest = *sent.markitdownMaxFilesPerRequest;
        edit(&Values::markitdownMaxFilesText, QString::number(known.markitdown.maxFilesPerRequest));
        break;
    case Field::markitdownPdfProcessingEngine:
        known.markitdown.pdfProcessingEngine = *sent.markitdownPdfProcessingEngine;
        break;
    // Fields without a loaded copy to update end here, and m_known is assigned back unchanged.
    default:
        break;
    }
    assign(m_known, known);
}

// The converter's models change with its switches: the models are listed again.
QCoro::Task<> IntegrationsScreenVM::afterConverterSwitch(Field field, VORNClient& client)
{
    // refreshModels() can end after this object is gone, so the handler checks the pointer before
    // it uses members.
    QPointer<IntegrationsScreenVM> self = this;
    try {
        auto listing = refreshModels(client);
        co_await listing;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // The save itself succeeded; this reports only that the models could not be listed.
        setLastError(vornDescription(error));
        // The switch shows what the server now holds: the value just saved.
        rollBack(field);
    }
}

// Restores the two switches and the PDF engine from m_known. For other fields it does nothing, so
// typed text stays available for correction.
void IntegrationsScreenVM::rollBack(Field field)
{
    const MarkitdownSettings& known = m_known.markitdown;
    if (field == Field::markitdownEnabled)
        edit(&Values::markitdownEnabled, known.enabled);
    else if (field == Field::markitdownExposeModel)
        edit(&Values::markitdownExposeModel, known.exposeModel);
    else if (field == Field::markitdownPdfProcessingEngine)
        edit(&Values::markitdownPdfProcessingEngine, known.pdfProcessingEngine);
}
