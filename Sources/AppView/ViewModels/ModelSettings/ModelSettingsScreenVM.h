#pragma once

#include "AppView/ViewModels/Common/RefusedField.h"
#include "AppView/ViewModels/ModelSettings/ActiveProfileState.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsPage.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsProperties.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsRequestOutcome.h"
#include "Net/DTO/GenerationConfigDTO.h"
#include "Net/DTO/ModelSettingsPatch.h"
#include "Net/DTO/PresetEntry.h"
#include "Net/DTO/UpdateProfileRequest.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class VORNClient;

// One option of a settings picker: the value the bound field holds, and its label.
struct SettingsOption {
    QString value;
    QString label;
    bool operator==(const SettingsOption&) const = default;
};

// Reads and writes one field of the view model (see bindProfile and bind).
struct ModelSettingsBinding {
    std::function<ModelSettingsValue()> get;
    std::function<void(const ModelSettingsValue&)> set;
};

// The state of one model's settings screen: the working value of every
// setting as the user edits it, the model as the server lists it, the profile
// state and the machinery that saves edits. Loads bring the model's settings
// in; the working profile is saved by a debounced autosave of the whole
// settings map, the per-model options one field at a time. Main thread only.
//
// Every field of ModelSettingsProperties.h has a getter and a setter of its own
// name; a write that changes a value emits valueChanged(property) once, so a
// view refreshes only the control of that field.
class ModelSettingsScreenVM : public QObject {
    Q_OBJECT

public:
    // The per-model options saved one at a time (`prefillHelper` saves the Mac and its layer count).
    enum class Field {
        alias, modelTypeOverride, ttlSeconds, ssdNgramOffload, deepseekV41CedPrefillEnabled, qwen4GdnDecodeWideProj,
        activationFp16Enabled, prefillHelper, isPinned, isFavorite, trustRemoteCode, externalEngine,
        embeddingAudioEnabled, embeddingAudioMaxSeconds,
    };

private:
    enum class Notify { changes, always };

public:
    explicit ModelSettingsScreenVM(QObject* parent = nullptr);
    ~ModelSettingsScreenVM() override;

#define VORN_MODEL_SETTINGS_ACCESSORS(type, name, setter, initial, notify) \
    const type& name() const { return m_##name; } \
    void setter(type value) { assign<Notify::notify>(m_##name, std::move(value), ModelSettingsProperty::name); }
    VORN_MODEL_SETTINGS_PUBLIC_FIELDS(VORN_MODEL_SETTINGS_ACCESSORS)

    // The key of the setting the last error belongs to, or empty: named with
    // the error, gone with it and when the user edits that setting.
    const QString& refusedField() const { return m_refused.key(); }
    // The key the server stores a text field's setting under (empty for one it does not store).
    static QString fieldKey(ModelSettingsProperty property);

    // Any text, switch or optional field by name (others read as monostate and ignore writes).
    ModelSettingsValue value(ModelSettingsProperty property) const;
    void setValue(ModelSettingsProperty property, const ModelSettingsValue& value);

    // Model-type sets.
    static const QSet<QString>& dsaConfigModelTypes();
    static const QSet<QString>& diffusionConfigModelTypes();
    static const QSet<QString>& vlmMtpDrafterConfigModelTypes();
    static const QSet<QString>& diffusionUnsupportedCtKwargKeys();

    // What the model is and supports, from its record and the copied flags.
    QString effectiveExternalEngine() const;
    bool isDiffusionModel() const;
    bool isDSAConfigModel() const;
    bool isLLMLike() const;
    bool showsEmbeddingContextWindow() const;
    bool showsRerankerContextWindow() const;
    bool thinkingForced() const;
    QStringList reasoningEffortPresets() const;
    bool isQwen4Exp() const;
    bool isDeepseekV41() const;
    bool ssdNgramOffloadSupported() const;
    // The SSD n-gram switch is the Qwen4 PLE one, not the DeepSeek V4.1 engram one.
    bool usesQwen4PleOffload() const;
    bool ssdNgramOffloadForced() const;
    bool ssdNgramOffload() const;
    void setSsdNgramOffload(bool on);
    bool moeExpertOffloadSupported() const;
    std::optional<double> moeExpertOffloadResidentFraction() const;
    bool loopcdSupported() const;
    bool embeddingAudioSupported() const;
    bool gpuPowerLimitSupported() const;
    bool isA8PrefillModel() const;
    bool showsA8Prefill() const;
    bool isQwen35AnePrefillModel() const;

    // Why a feature cannot be switched on now, or none; the first rule that holds wins.
    std::optional<QString> mtpConflictReason() const;
    std::optional<QString> dflashConflictReason() const;
    std::optional<QString> moeExpertOffloadConflictReason() const;
    std::optional<QString> vlmMtpConflictReason() const;
    // A penalty or Guided Grammar is set, which VLM MTP cannot run with.
    bool vlmMtpProcessorConflict() const;
    bool canImportPellixSidecar() const;
    // The draft-model and LoRA-adapter pickers, and the line under the adapter picker.
    QList<SettingsOption> draftModelOptions() const;
    QList<SettingsOption> loraAdapterOptions() const;
    QString loraAdapterDetail() const;

    // The value text of a page's row on the top page, and what it is made of.
    QString summary(ModelSettingsPage page) const;
    QStringList enabledFeatures(ModelSettingsPage page) const;
    // "A, B" for up to two names, "A, B +2" for four; `empty` for none.
    static QString summary(const QStringList& names, const QString& empty);
    static bool isVlmMtpDraftModelCandidate(const ModelDTO& candidate, const QString& currentModelID);
    // For a diffusion model, the entries without those it does not accept.
    QList<ChatTemplateKwargEntry> diffusionCompatibleChatTemplateEntries(
        const QList<ChatTemplateKwargEntry>& entries) const;
    // Forced keyword names that the stored settings list without a value; kept as they are.
    const QStringList& forcedKwargsWithoutValue() const { return m_forcedKwargsWithoutValue; }

    // Which profile the working settings follow, and how to show it.
    ActiveProfileState activeProfileState() const;
    ActiveProfileState displayProfileState() const;
    QString profileDisplayName(ProfileScope scope, const QString& name) const;

    // The name a message gives a setting of the map ("Max Tokens"), or its key when it has none.
    static QString settingLabel(const QString& key);
    // The settings map of the working profile, and the body the autosave sends.
    AnyCodable::Map currentSettingsDict() const;
    AnyCodable::Map workingSettingsBody() const;
    void resetWorkingBaseline();

    // Checks before the working profile is written; each puts its message into lastError.
    std::optional<QString> samplingValidationError() const;
    // A failed check and the key of the field it names.
    struct FieldFailure {
        QString message;
        QString field;
    };
    std::optional<FieldFailure> samplingFailure() const;
    bool validateWorkingSettings();
    bool validateAneWorkingSettings();

    // Bindings of the settings pages: bindProfile's setter recomputes the dirty
    // flag when the value changes; bind's setter runs `save` when it changes.
    ModelSettingsBinding bindProfile(ModelSettingsProperty property);
    ModelSettingsBinding bind(ModelSettingsProperty property, std::function<void()> save);
    // The same as one call: a working-profile edit.
    void editProfile(ModelSettingsProperty property, const ModelSettingsValue& value);

    void addKwarg(ChatTemplateKwargEntryKind kind);
    void removeKwarg(const QUuid& id);

    // Brings one model's settings in (five requests in turn); never fails, the outcome is in lastError.
    QCoro::Task<> load(QString modelID, std::shared_ptr<VORNClient> client, bool preservingEdits);
    // Saves one per-model option; saves run one at a time, in order.
    QCoro::Task<> save(Field field, std::shared_ptr<VORNClient> client);
    // The per-field texts (alias, TTL, audio length) save on Return and when
    // the user leaves the field: a commit saves when the text differs from
    // the one last loaded or saved.
    QCoro::Task<> commitText(Field field, std::shared_ptr<VORNClient> client);
    bool hasUncommittedText(Field field) const;
    // Sends what waits: the working profile when an autosave is due, and every
    // per-field text typed but not saved. For the moments the user leaves (page,
    // model or screen, window hidden) and the application quits.
    void savePendingEdits();
    // The same when the application quits, and a log line for edits a check refuses (they cannot go).
    void saveBeforeQuit();
    // The screen is gone: writes under way finish, then the view model deletes itself.
    void releaseWhenIdle();
    // Removes the message of a failed check (it belongs to the page the user leaves).
    void dismissValidationMessage();
    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError();
    // The message of the check that keeps unsaved edits of the working profile
    // from being saved, now shown in lastError (with its field, where the check
    // names one); none when nothing unsaved is refused. Asked before the user leaves.
    std::optional<QString> refusalOfUnsavedEdits();
    // The user gave up the unsaved edits: nothing waits to be sent for them.
    void discardUnsavedEdits();

    // Dirty tracking and the autosave.
    void refreshProfileDirty();
    std::chrono::milliseconds autoSaveDelay() const { return m_autoSaveDelay; }
    // Stops a pending autosave; whole-model operations call it before they write.
    void cancelPendingAutoSave();
    bool isAutoSavePending() const;

    // Profile and template flows. Each ends with a full reload when it
    // succeeds, and with the failure's text in lastError when it does not.
    QCoro::Task<> applyChip(ProfileScope scope, QString name, std::shared_ptr<VORNClient> client);
    QCoro::Task<> applyPreset(PresetEntry entry, std::shared_ptr<VORNClient> client);
    QCoro::Task<> renameTemplate(QString from, QString to, std::shared_ptr<VORNClient> client);
    QCoro::Task<> renameModelProfile(QString from, QString to, std::shared_ptr<VORNClient> client);
    QCoro::Task<> setExposeAsModel(QString name, bool exposed, std::shared_ptr<VORNClient> client);
    // `name` is the display name as typed; the identity name is made here.
    QCoro::Task<> saveWorkingAs(ProfileScope scope, QString name, std::shared_ptr<VORNClient> client);
    QCoro::Task<> updateProfileWithWorking(ProfileScope scope, QString name, std::shared_ptr<VORNClient> client);
    QString suggestSaveAsName() const;

    // The prefill helper of the acceleration page; answers for a model no longer shown are dropped.
    QCoro::Task<> loadPrefillHelperCandidates(std::shared_ptr<VORNClient> client);
    QCoro::Task<> refreshPrefillHelperStatus(std::shared_ptr<VORNClient> client);
    QCoro::Task<> prefillHelperAction(QString action, std::shared_ptr<VORNClient> client);
    // 1 to the layers the chosen Mac fits or the stored count, whichever is larger (at most 1024).
    QList<qint64> prefillHelperLayerChoices() const;

    // ANE prefill tuning: one run at a time, polled every second until it ends.
    QCoro::Task<> startANETuning(std::shared_ptr<VORNClient> client);
    QCoro::Task<> cancelANETuning(std::shared_ptr<VORNClient> client);
    // Copies the last run's recommendation into the ANE prefill fields, which then autosave.
    void applyANETuningRecommendation();

    // "Load Defaults" of the generation page, and the Pellix side-car import.
    QCoro::Task<> loadGenerationDefaults(std::shared_ptr<VORNClient> client);
    void applyGenerationDefaults(const GenerationConfigDTO& config);
    QCoro::Task<> importPellixSidecar(std::shared_ptr<VORNClient> client);

    // Replacing the settings wholesale. The four flows share isApplyingSettings:
    // one runs at a time, and a call while one runs does nothing.
    QCoro::Task<> resetDefaults(std::shared_ptr<VORNClient> client);
    QCoro::Task<> loadOptimalCandidates(std::shared_ptr<VORNClient> client);
    QCoro::Task<> applyOptimalCandidate(QString benchmarkId, std::shared_ptr<VORNClient> client);
    QCoro::Task<> applyRecipe(QString text, std::shared_ptr<VORNClient> client);
    // How the apply sheet shows a result.
    static QStringList summarizeSkipped(const std::optional<QList<SkippedFeatureDTO>>& skipped);
    static QString appliedJSON(const std::optional<AnyCodable::Map>& applied);
    static QString candidateStats(std::optional<double> pp, std::optional<double> tg, std::optional<qint64> memoryGb,
                                  const std::optional<QString>& quantization, const std::optional<QString>& vornVersion);
    // A benchmark or search page the server named, when it is a web address (http or https).
    static std::optional<QUrl> benchmarkSiteLink(const std::optional<QString>& address);

    // Option lists of the pickers, and the number texts they hold.
    static QList<SettingsOption> modelTypeOptions();
    static QList<SettingsOption> turboquantKvBitsOptions();
    static QList<SettingsOption> specprefillKeepPctOptions();
    static QList<SettingsOption> dflashDraftQuantWeightBitsOptions();
    static QList<SettingsOption> dflashDraftQuantGroupSizeOptions();
    static QList<SettingsOption> mtpDepthOptions();
    static QList<SettingsOption> dflashVerifyModeOptions();
    static QList<SettingsOption> aneFractionOptions(const QString& current, const QList<double>& presets);
    static QString formatPct(double value);

    // The patch a per-field save sends now, or none when the save sends
    // nothing (the reason, if any, is in lastError).
    std::optional<ModelSettingsPatch> fieldPatch(Field field);

signals:
    void valueChanged(ModelSettingsProperty property);
    // A save started by the autosave has ended, whatever its outcome.
    void autoSaveEnded();
    // Every per-field save asked for so far has been sent and answered.
    void fieldSavesIdle();

private:
    template<Notify notify, class T>
    void assign(T& field, T value, ModelSettingsProperty property)
    {
        if constexpr (notify == Notify::changes) {
            if (field == value)
                return;
        }
        field = std::move(value);
        emit valueChanged(property);
    }

    VORN_MODEL_SETTINGS_PRIVATE_FIELDS(VORN_MODEL_SETTINGS_ACCESSORS)
#undef VORN_MODEL_SETTINGS_ACCESSORS

    struct WorkingSave {
        QString modelID;
        AnyCodable::Map snapshot;
        AnyCodable::Map body;
    };
    struct FieldSave {
        Field field;
        QString modelID;
        ModelSettingsPatch patch;
    };

    QString normalisedConfigType() const;
    QString externalEngineLabel() const;
    bool savesAllowed() const;
    bool validateWorkingNumbers();
    void applyLoadedSettings(const ModelDTO& model, bool preservingEdits);
    void resetToInitialValues();
    void applyEditsMadeBeforeBaseline();

    // The tuning run that started for this model and got this id is still the one shown.
    bool isCurrentTuningRun(const QString& modelID, const std::optional<QString>& runID) const;
    void endTuningRun(const std::exception_ptr& failure);
    // Sets the busy flag of the apply flows; false when one runs already.
    bool beginApplyFlow();
    // Awaits an apply request, reloads on success and stores the outcome of
    // `kind` (the reset has none and reports a failure in lastError), then
    // clears the busy flag.
    QCoro::Task<> finishApplyFlow(QCoro::Task<RequestOutcome<SettingsApplyResultDTO>> request,
                                  std::optional<SettingsApplyOutcome::Kind> kind, std::shared_ptr<VORNClient> client);
    // Puts a failure's text into lastError; false when there was none.
    bool reportedFailure(const std::exception_ptr& failure);
    // Reloads unless another model is shown by now.
    QCoro::Task<> reloadIfStill(QString modelID, std::shared_ptr<VORNClient> client);
    // Awaits a profile change and reloads when it succeeded.
    QCoro::Task<> reloadUnlessFailed(QCoro::Task<RequestFailure> change, std::shared_ptr<VORNClient> client);

    void scheduleAutoSave();
    void autoSaveTimerFired();
    void startAutoSaveWrite();
    std::optional<QString> flushPendingAutoSave();
    std::optional<WorkingSave> prepareWorkingSave();
    QCoro::Task<> saveWorkingToModel(std::shared_ptr<VORNClient> client);
    QCoro::Task<> sendWorkingSave(WorkingSave save, std::shared_ptr<VORNClient> client);
    QCoro::Task<> runFieldSaves(std::shared_ptr<VORNClient> client);
    QCoro::Task<> reportFailedSave(std::exception_ptr error, QString modelID, std::shared_ptr<VORNClient> client,
                                   bool preservingEdits, QStringList sentKeys);
    // The error `text` that belongs to the setting `key`.
    void refuse(const QString& text, const QString& key);
    void followRefusedField(ModelSettingsProperty property);
    void deleteIfReleasedAndIdle();
    // The first failing check's message (now in lastError), or none.
    std::optional<QString> workingValidationMessage();
    void dropStaleValidationMessage();
    void reportValuesTheServerKept(const AnyCodable::Map& before, const WorkingSave& save);
    // The per-field texts, and the property each edits.
    static const QList<std::pair<Field, ModelSettingsProperty>>& committedTextFields();

#define VORN_MODEL_SETTINGS_MEMBER(type, name, setter, initial, notify) type m_##name = initial;
    VORN_MODEL_SETTINGS_PUBLIC_FIELDS(VORN_MODEL_SETTINGS_MEMBER)
    VORN_MODEL_SETTINGS_PRIVATE_FIELDS(VORN_MODEL_SETTINGS_MEMBER)
#undef VORN_MODEL_SETTINGS_MEMBER

    // Not observed: the autosave machinery.
    std::chrono::milliseconds m_autoSaveDelay{800};
    std::shared_ptr<VORNClient> m_autoSaveClient;
    QTimer m_autoSaveTimer;
    bool m_autoSaveWriting = false;      // a save started by the autosave is running
    bool m_autoSaveAfterWrite = false;   // the timer ran out during that save
    // Working-profile edits made before the first baseline, applied again once a load has taken one.
    QList<std::pair<ModelSettingsProperty, ModelSettingsValue>> m_editsBeforeBaseline;

    // Per-field saves wait here and go out one at a time.
    QList<FieldSave> m_fieldSaves;
    bool m_fieldSavesRunning = false;
    QMap<Field, QString> m_committedTexts;  // each per-field text as last loaded or saved
    bool m_released = false;             // the screen is gone; delete once the writes are done
    std::optional<QString> m_validationMessage;
    RefusedField m_refused;
    std::optional<QString> m_refusedMessage;  // the error that named it  // the message of the failed check that lastError shows
    QStringList m_forcedKwargsWithoutValue;  // forced keyword names the server keeps without a value

};
