/*
 * Holds the editable state of one model's settings and answers what the screen may show for it.
 * Generic reads and writes go through value and setValue, whose cases come from the field tables;
 * bindings wrap them for controls. An edit of a profile field passes through editProfile, which
 * writes it, refreshes the dirty state and may validate, while bind runs a save function of the
 * caller's. The object also listens to its own change signal, so that a refusal message stops
 * naming a field once that field is edited. Many queries derive from the model and return a plain
 * default when there is none.
 */
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/ChatTemplateKwargsCodec.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "Net/VORNClient.h"
#include "Shared/DecimalText.h"
#include "Shared/PendingWrites.h"

#include <QRegularExpression>

#include <algorithm>
#include <type_traits>

namespace {

template<class T>
ModelSettingsValue asValue(const T& field)
{
    // A plain qint64 would convert to the optional number alternative, so it is excluded
    // explicitly. The load sequence thus reads as monostate, in line with valueAs, which accepts
    // no plain qint64 either.
    if constexpr (std::is_constructible_v<ModelSettingsValue, T> && !std::is_same_v<T, qint64>)
        return field;
    else
        return std::monostate();
}

// The pointer leads into the variant passed in and must not outlive it. It is null when the
// variant holds another alternative, and for field types the variant cannot carry.
template<class T>
const T* valueAs(const ModelSettingsValue& value)
{
    // The test has to happen at compile time, because std::get_if does not compile for a type that
    // is not an alternative of the variant.
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, std::optional<qint64>>
                  || std::is_same_v<T, std::optional<QString>> || std::is_same_v<T, double>)
        return std::get_if<T>(&value);
    else
        return nullptr;
}

// Brings type names to one spelling before they are compared: "Qwen4-Exp" becomes "qwen4_exp".
QString normalised(const QString& configType)
{
    return configType.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
}

}

ModelSettingsScreenVM::ModelSettingsScreenVM(QObject* parent) : QObject(parent)
{
    // The timer fires once per start, so a pending save does not repeat by itself.
    m_autoSaveTimer.setSingleShot(true);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &ModelSettingsScreenVM::autoSaveTimerFired);
    // With this object as the receiver, the connection to the application-wide instance ends when
    // the view model is destroyed.
    connect(&PendingWrites::instance(), &PendingWrites::saveRequested, this, &ModelSettingsScreenVM::saveBeforeQuit);
    connect(this, &ModelSettingsScreenVM::valueChanged, this, &ModelSettingsScreenVM::followRefusedField);
}

void ModelSettingsScreenVM::followRefusedField(ModelSettingsProperty property)
{
    // A new message (or none) no longer names the field the old one refused;
    // an edit of the named field takes the name away.
    if (property == ModelSettingsProperty::lastError) {
        // refuse and the branch below both announce lastError again while the text still equals
        // the refused message. The comparison lets those signals pass without clearing the name,
        // and this branch emits nothing, so the recursion ends here.
        if (m_lastError != m_refusedMessage)
            m_refused.clear();
    } else if (m_refused.edited(fieldKey(property))) {
        // The text is unchanged; what changed is the field it names, so listeners have to be told
        // separately.
        emit valueChanged(ModelSettingsProperty::lastError);
    }
}

// The order matters. Setting the error signals first, and the handler then compares it with the
// previous refused message and drops the previous field name. Storing the key before that would
// lose it again, and storing the message after the emit below would make the handler clear the new
// key.
void ModelSettingsScreenVM::refuse(const QString& text, const QString& key)
{
    setLastError(text);
    m_refusedMessage = text;
    // Refusing twice with the same text but another field does not change lastError, so its setter
    // stays silent and the change of field is announced here.
    if (m_refused.set(key))
        emit valueChanged(ModelSettingsProperty::lastError);
}

ModelSettingsScreenVM::~ModelSettingsScreenVM() = default;

ModelSettingsValue ModelSettingsScreenVM::value(ModelSettingsProperty property) const
{
    switch (property) {
// Pastes the field name onto m_ to reach the member, so a table name and its member must match.
// The macro is undefined after use because it serves this switch alone.
#define VORN_MODEL_SETTINGS_READ(type, name, setter, initial, notify) \
    case ModelSettingsProperty::name: \
        return asValue(m_##name);
        VORN_MODEL_SETTINGS_PUBLIC_FIELDS(VORN_MODEL_SETTINGS_READ)
        VORN_MODEL_SETTINGS_PRIVATE_FIELDS(VORN_MODEL_SETTINGS_READ)
#undef VORN_MODEL_SETTINGS_READ
    }
    // Reached only by a number that is no enumerator.
    return std::monostate();
}

void ModelSettingsScreenVM::setValue(ModelSettingsProperty property, const ModelSettingsValue& value)
{
    switch (property) {
// A value of the wrong type is dropped silently and the field keeps its content. A matching one
// goes through the regular setter, so the notification rule of the table applies here too.
#define VORN_MODEL_SETTINGS_WRITE(type, name, setter, initial, notify) \
    case ModelSettingsProperty::name: \
        if (const type* typed = valueAs<type>(value)) \
            setter(*typed); \
        return;
        VORN_MODEL_SETTINGS_PUBLIC_FIELDS(VORN_MODEL_SETTINGS_WRITE)
        VORN_MODEL_SETTINGS_PRIVATE_FIELDS(VORN_MODEL_SETTINGS_WRITE)
#undef VORN_MODEL_SETTINGS_WRITE
    }
}

const QSet<QString>& ModelSettingsScreenVM::dsaConfigModelTypes()
{
    static const QSet<QString> types{QStringLiteral("deepseek_v32"), QStringLiteral("glm_moe_dsa")};
    return types;
}

const QSet<QString>& ModelSettingsScreenVM::diffusionConfigModelTypes()
{
    // Entries are looked up after normalisation, so they must be lower case with underscores.
    static const QSet<QString> types{QStringLiteral("diffusion_gemma")};
    return types;
}

const QSet<QString>& ModelSettingsScreenVM::vlmMtpDrafterConfigModelTypes()
{
    // The lookup lowers the case of a candidate's type but leaves hyphens alone, so entries must
    // be lower case.
    static const QSet<QString> types{QStringLiteral("gemma4_assistant"), QStringLiteral("gemma4_unified_assistant"),
                                     QStringLiteral("qwen3_5_mtp")};
    return types;
}

const QSet<QString>& ModelSettingsScreenVM::diffusionUnsupportedCtKwargKeys()
{
    static const QSet<QString> keys{QStringLiteral("enable_thinking"), QStringLiteral("reasoning_effort"),
                                    QStringLiteral("preserve_thinking")};
    return keys;
}

QString ModelSettingsScreenVM::normalisedConfigType() const
{
    // The empty result for a missing model or type equals none of the names it is compared with,
    // so callers need no check of their own.
    return m_model ? normalised(m_model->configModelType.value_or(QString())) : QString();
}

QString ModelSettingsScreenVM::effectiveExternalEngine() const
{
    // An explicit choice wins whether or not it is compatible. Without one, only a GGUF model gets
    // an engine, because it cannot run on the built-in ones.
    if (!m_externalEngine.isEmpty())
        return m_externalEngine;
    if (!m_model || m_model->modelFormat != QStringLiteral("gguf"))
        return QString();
    const QList<ExternalEngineOption> engines = m_model->externalEngines.value_or(QList<ExternalEngineOption>());
    for (const ExternalEngineOption& engine : engines) {
        if (engine.compatible)
            return engine.id;
    }
    // With no compatible engine the first listed one is still returned, which lets the row show
    // its reason and offer its draft model. With no engines listed the result is empty.
    return engines.isEmpty() ? QString() : engines.first().id;
}

bool ModelSettingsScreenVM::isDiffusionModel() const
{
    return diffusionConfigModelTypes().contains(normalisedConfigType());
}

bool ModelSettingsScreenVM::isDSAConfigModel() const
{
    return m_model && m_model->configModelType && dsaConfigModelTypes().contains(*m_model->configModelType);
}

bool ModelSettingsScreenVM::isLLMLike() const
{
    const QString type = m_model ? m_model->modelType.value_or(QString()) : QString();
    // Also true without a model or type, so callers that go on to read the model must test it
    // separately.
    return type.isEmpty() || type == QLatin1String("llm") || type == QLatin1String("vlm");
}

bool ModelSettingsScreenVM::showsEmbeddingContextWindow() const
{
    // An optional without a value compares unequal to the string, so a missing type gives false.
    return m_model && m_model->modelType == QStringLiteral("embedding");
}

bool ModelSettingsScreenVM::showsRerankerContextWindow() const
{
    return m_model && m_model->modelType == QStringLiteral("reranker");
}

bool ModelSettingsScreenVM::thinkingForced() const
{
    return m_model && m_model->thinkingForced.value_or(false);
}

QStringList ModelSettingsScreenVM::reasoningEffortPresets() const
{
    return m_model ? m_model->reasoningEffortOptions.value_or(QStringList()) : QStringList();
}

bool ModelSettingsScreenVM::isQwen4Exp() const
{
    return normalisedConfigType() == QLatin1String("qwen4_exp");
}

bool ModelSettingsScreenVM::isDeepseekV41() const
{
    return normalisedConfigType() == QLatin1String("deepseek_v41");
}

bool ModelSettingsScreenVM::ssdNgramOffloadSupported() const
{
    if (usesQwen4PleOffload())
        return true;
    return isDeepseekV41() && m_deepseekV41EngramSsdOffloadSupported;
}

bool ModelSettingsScreenVM::usesQwen4PleOffload() const
{
    // This test picks the field behind the SSD offload accessors below. Anything that fails it
    // falls to the DeepSeek fields, so visibility has to be checked with ssdNgramOffloadSupported.
    return isQwen4Exp() && m_qwen4PleSsdOffloadSupported;
}

bool ModelSettingsScreenVM::ssdNgramOffloadForced() const
{
    return usesQwen4PleOffload() ? m_qwen4PleSsdOffloadForced : m_deepseekV41EngramSsdOffloadForced;
}

bool ModelSettingsScreenVM::ssdNgramOffload() const
{
    return usesQwen4PleOffload() ? m_qwen4PleSsdOffload : m_deepseekV41EngramSsdOffload;
}

void ModelSettingsScreenVM::setSsdNgramOffload(bool on)
{
    // Must make the same choice as the getter, or the switch would not read back what it just
    // wrote.
    if (usesQwen4PleOffload())
        setQwen4PleSsdOffload(on);
    else
        setDeepseekV41EngramSsdOffload(on);
}

bool ModelSettingsScreenVM::moeExpertOffloadSupported() const
{
    return m_model && m_model->moeExpertOffloadSupported.value_or(false);
}

std::optional<double> ModelSettingsScreenVM::moeExpertOffloadResidentFraction() const
{
    const QString text = SettingsNumberText::trimmedBlanks(m_moeExpertOffloadResidentPercent);
    // While the text still shows the loaded share, the exact loaded value is returned, so rounding
    // in the display does not alter it. This also skips the range check for a share that was
    // loaded outside 5 to 95.
    if (text == formatPct(m_loadedMoeResidentFraction * 100))
        return m_loadedMoeResidentFraction;
    const std::optional<double> percent = SettingsNumberText::finiteNumber(text);
    // Both bounds are accepted: "5" gives 0.05 and "95" gives 0.95, while "96" gives nothing
    // unless it is the loaded share.
    if (percent && *percent >= 5 && *percent <= 95)
        return *percent / 100;
    return std::nullopt;
}

bool ModelSettingsScreenVM::loopcdSupported() const
{
    return m_model && m_model->configModelType == QStringLiteral("inkling2_loop");
}

bool ModelSettingsScreenVM::embeddingAudioSupported() const
{
    return m_model && m_model->embeddingAudioSupported.value_or(false);
}

bool ModelSettingsScreenVM::gpuPowerLimitSupported() const
{
    return m_model && m_model->gpuPowerLimitSupported.value_or(false);
}

bool ModelSettingsScreenVM::isVlmMtpDraftModelCandidate(const ModelDTO& candidate, const QString& currentModelID)
{
    // Comes first so that a model is not offered as its own draft, whatever its type or name.
    if (candidate.id == currentModelID)
        return false;
    if (candidate.configModelType && vlmMtpDrafterConfigModelTypes().contains(candidate.configModelType->toLower()))
        return true;
    // When the type does not settle it, the id and display name are searched together; the space
    // keeps the end of one from merging with the start of the other.
    QString names = candidate.id;
    if (candidate.displayName)
        names += QLatin1Char(' ') + *candidate.displayName;
    if (names.contains(QLatin1String("assistant"), Qt::CaseInsensitive))
        return true;
    // The letters must stand as a part of their own between hyphens, underscores, slashes, blanks
    // or the ends: "model-MTP-4bit" matches, "smtp-tool" does not. The pattern is static, so it is
    // built once.
    static const QRegularExpression mtpPart(QStringLiteral("(^|[-_/\\s])mtp($|[-_/\\s])"),
                                            QRegularExpression::CaseInsensitiveOption);
    return mtpPart.match(names).hasMatch();
}

ActiveProfileState ModelSettingsScreenVM::activeProfileState() const
{
    // The name and the dirty flag give four states: without a name, defaults or unsaved work on
    // them; with a name, that profile or unsaved work based on it.
    if (!m_activeProfileName)
        return m_profileDirty ? ActiveProfileState::working(std::nullopt) : ActiveProfileState::defaultsState();
    const ActiveProfileState::NamedProfileRef ref{m_activeProfileScope, *m_activeProfileName};
    return m_profileDirty ? ActiveProfileState::working(ref) : ActiveProfileState::namedProfile(ref.scope, ref.name);
}

ActiveProfileState ModelSettingsScreenVM::displayProfileState() const
{
    ActiveProfileState state = activeProfileState();
    // Only the name changes, from the stored one to the one shown to users. Lookups need
    // activeProfileState, which keeps the stored name.
    if (state.named)
        state.named->name = profileDisplayName(state.named->scope, state.named->name);
    return state;
}

QString ModelSettingsScreenVM::profileDisplayName(ProfileScope scope, const QString& name) const
{
    // Scopes other than model are looked up among the templates.
    const QList<ProfileDTO>& list = scope == ProfileScope::model ? m_profiles : m_templates;
    for (const ProfileDTO& profile : list) {
        if (profile.name == name)
            return profile.displayName;
    }
    // A profile missing from the list, for instance before the list is filled, shows under its
    // stored name.
    return name;
}

QList<ChatTemplateKwargEntry> ModelSettingsScreenVM::diffusionCompatibleChatTemplateEntries(
    const QList<ChatTemplateKwargEntry>& entries) const
{
    if (!isDiffusionModel())
        return entries;
    QList<ChatTemplateKwargEntry> kept;
    for (const ChatTemplateKwargEntry& entry : entries) {
        // Filters by the entry's key and not by its kind, so a custom entry with one of these keys
        // is dropped as well. The rest keep their order.
        if (!diffusionUnsupportedCtKwargKeys().contains(entry.key()))
            kept.append(entry);
    }
    return kept;
}

ModelSettingsBinding ModelSettingsScreenVM::bindProfile(ModelSettingsProperty property)
{
    // Both functions capture this, so the binding must not be used after the view model is gone.
    return {[this, property] { return value(property); },
            [this, property](const ModelSettingsValue& newValue) { editProfile(property, newValue); }};
}

ModelSettingsBinding ModelSettingsScreenVM::bind(ModelSettingsProperty property, std::function<void()> save)
{
    return {[this, property] { return value(property); },
            [this, property, save = std::move(save)](const ModelSettingsValue& newValue) {
                const ModelSettingsValue old = value(property);
                setValue(property, newValue);
                // Compares what is read back, not what was passed in, so a dropped or equal value
                // triggers no save. An empty function is tested because calling it would throw.
                if (value(property) != old && save)
                    save();
            }};
}

void ModelSettingsScreenVM::editProfile(ModelSettingsProperty property, const ModelSettingsValue& newValue)
{
    const ModelSettingsValue old = value(property);
    setValue(property, newValue);
    if (value(property) == old)
        return;
    // Until settings are loaded there is no baseline to compare with, so the edit is also
    // remembered. Entries keep the order of the edits, and a field changed twice appears twice.
    if (!m_loadedSettings)
        m_editsBeforeBaseline.append({property, newValue});
    refreshProfileDirty();
    // A text that does not read leaves the map as it was, so no save runs to
    // say so; the check says it at once.
    if (!m_profileDirty) {
        // Replaces the message only when there is one to show; an earlier message is not cleared
        // here.
        if (std::optional<QString> message = workingValidationMessage())
            m_validationMessage = std::move(message);
    }
}

void ModelSettingsScreenVM::addKwarg(ChatTemplateKwargEntryKind kind)
{
    // A model that forces thinking leaves nothing to choose, so the entry is not added.
    if (thinkingForced() && kind == ChatTemplateKwargEntryKind::enableThinking)
        return;
    ChatTemplateKwargEntry entry;
    entry.kind = kind;
    if (isDiffusionModel()) {
        // Diffusion models take no thinking or effort entries, so for them only a custom one gets
        // through, with its initial value untouched.
        if (kind != ChatTemplateKwargEntryKind::custom)
            return;
    } else if (kind == ChatTemplateKwargEntryKind::enableThinking) {
        entry.value = QStringLiteral("true");
    } else if (kind == ChatTemplateKwargEntryKind::reasoningEffort) {
        // Starts from the model's own default effort, or from an empty text when it names none.
        entry.value = m_model ? m_model->reasoningEffortDefault.value_or(QString()) : QString();
    }
    // A copy is edited and handed to the setter, which can then compare it with the old list and
    // notify; changing the member in place would bypass that.
    QList<ChatTemplateKwargEntry> entries = m_chatTemplateEntries;
    entries.append(entry);
    setChatTemplateEntries(entries);
    refreshProfileDirty();
}

void ModelSettingsScreenVM::removeKwarg(const QUuid& id)
{
    QList<ChatTemplateKwargEntry> entries = m_chatTemplateEntries;
    // An unknown id removes nothing; the list then equals the old one and the setter does not
    // notify.
    entries.removeIf([&id](const ChatTemplateKwargEntry& entry) { return entry.id == id; });
    setChatTemplateEntries(entries);
    refreshProfileDirty();
}
