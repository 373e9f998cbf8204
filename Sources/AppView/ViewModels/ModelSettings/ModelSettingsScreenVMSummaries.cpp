// The one-line values of the top page's rows: the active profile, or the short
// names of the switched-on features of a page, read from the working values.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Shared/Localized.h"

#include <functional>
#include <initializer_list>

namespace {

// One line of a page's feature list: the name is added when the line holds.
struct FeatureLine {
    // Evaluated while the list is being built, so every condition of a page runs on each call,
    // even for lines that are then left out.
    bool holds;
    // Called only for a line that holds, so text lookups and number formatting are skipped for the
    // others. The call happens inside namesOf, so a lambda capturing this or a local by value does
    // not outlive the summary call.
    std::function<QString()> name;
};

// Keeps the order in which the lines are written. That order matters, because summary() spells out
// only the first two names and counts the rest.
QStringList namesOf(std::initializer_list<FeatureLine> lines)
{
    QStringList names;
    for (const FeatureLine& line : lines) {
        if (line.holds)
            names.append(line.name());
    }
    return names;
}

}

// Shortens a list to fit one row: no names gives the empty text, one or two names are joined, and
// a longer list shows two names and a count. Five names A to E become "A, B +3".
QString ModelSettingsScreenVM::summary(const QStringList& names, const QString& empty)
{
    if (names.isEmpty())
        return empty;
    if (names.size() <= 2)
        return names.join(QStringLiteral(", "));
    // More than two names remain here, so the count after the plus sign is at least 1.
    return names.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(" +") + QString::number(names.size() - 2);
}

// Picks the row's text for a page. The feature pages pass their enabledFeatures() list to the
// other overload, with "Off" as the text for an empty list.
QString ModelSettingsScreenVM::summary(ModelSettingsPage page) const
{
    const QString off = localized("settings.summary.off", "Off");
    switch (page) {
    case ModelSettingsPage::profiles:
        // The name is optional, and it is displayed together with the scope it was activated from.
        // Without a name the row says that no profile is active.
        if (m_activeProfileName)
            return profileDisplayName(m_activeProfileScope, *m_activeProfileName);
        return localized("profile.banner.defaults.title", "No profile");
    case ModelSettingsPage::advanced:
        return summary(enabledFeatures(page), off);
    case ModelSettingsPage::acceleration:
    case ModelSettingsPage::memory:
    case ModelSettingsPage::experimental:
        // These pages set up the built-in engine only.
        if (!effectiveExternalEngine().isEmpty())
            return localized("settings.summary.external_engine", "Not used with external engine");
        return summary(enabledFeatures(page), off);
    }
    // Every case above returns, so this is reached only by a page value that no case names.
    return off;
}

// Collects the names of the features that count as on for a page. Many lines join the switch with
// a check of the model, so a switch that is still on adds no name when the current model does not
// pass that check.
QStringList ModelSettingsScreenVM::enabledFeatures(ModelSettingsPage page) const
{
    const QString type = normalisedConfigType();
    const bool diffusion = isDiffusionModel();
    const bool llm = isLLMLike();
    switch (page) {
    case ModelSettingsPage::profiles:
        return {};
    case ModelSettingsPage::acceleration:
        // The first three lines depend on their switch alone. The next two also need the exact
        // config type, and the INT8 line needs showsA8Prefill(), the same flag that applying an
        // ANE tuning recommendation can turn off.
        return namesOf({
            {m_mtpEnabled, [] { return localized("settings.acceleration.mtp.label", "Trellin MTP"); }},
            {m_dflashEnabled, [] { return localized("settings.experimental.dflash.label", "DFlash"); }},
            {m_vlmMtpEnabled, [] { return localized("settings.experimental.vlm_mtp.label", "VLM MTP"); }},
            {type == QLatin1String("deepseek_v41") && m_deepseekV41CedPrefillEnabled,
             [] { return localized("settings.summary.ced_prefill", "CED Prefill"); }},
            {type == QLatin1String("qwen4_exp") && m_qwen4GdnDecodeWideProj,
             [] { return localized("settings.summary.qwen4_wide_decode", "Extended Fused Decode"); }},
            {showsA8Prefill() && m_a8PrefillEnabled, [] { return localized("settings.summary.qwen_zq_a8", "INT8 Prefill"); }},
        });
    case ModelSettingsPage::memory: {
        // One summary line serves two separate switches. The model decides which of them is read,
        // so the other one has no effect on the text.
        const bool ngramOn = usesQwen4PleOffload() ? m_qwen4PleSsdOffload : m_deepseekV41EngramSsdOffload;
        // The working fraction wins, and the fraction of the loaded model stands in when none is
        // set. It is multiplied by 100 for display, so 0.25 is formatted as 25.
        const double resident = moeExpertOffloadResidentFraction().value_or(m_loadedMoeResidentFraction);
        return namesOf({
            {ssdNgramOffloadSupported() && ngramOn,
             [] { return localized("settings.memory.ssd_ngram_offload.label", "SSD N-gram Offload"); }},
            {moeExpertOffloadSupported() && m_moeExpertOffloadEnabled,
             [resident] {
                 // Only %1 is a placeholder. The percent sign after it has no digit following, so
                 // arg() leaves it in the text.
                 return localized("settings.summary.moe_offload", "MoE Offload %1%")
                     .arg(SettingsNumberText::formatPct(resident * 100));
             }},
            {m_turboquantKvEnabled,
             [this] { return localized("settings.summary.turboquant", "TurboQuant %1-bit").arg(m_turboquantKvBits); }},
        });
    }
    case ModelSettingsPage::advanced:
        // The checks differ from line to line: trust remote code has no model check, the GPU limit
        // and the kwargs count need only an LLM-like model, and others also rule out diffusion
        // models. Keep each line's own condition when adding or moving one.
        return namesOf({
            {!diffusion && !effectiveExternalEngine().isEmpty(), [this] { return externalEngineLabel(); }},
            {m_trustRemoteCode,
             [] { return localized("settings.advanced.trust_remote_code.label", "Trust Remote Code"); }},
            {llm && !diffusion && m_thinkingBudgetEnabled,
             [] { return localized("settings.advanced.thinking_budget.label", "Thinking Budget"); }},
            {llm && m_limitGpuPower,
             [this] { return localized("settings.summary.gpu_power_limit", "GPU %1 W").arg(m_gpuPowerLimitWatts); }},
            {llm && !diffusion && m_limitToolResults,
             [] { return localized("settings.summary.tool_result_limit", "Tool Result Limit"); }},
            {llm && !diffusion && m_guidedGrammarEnabled,
             [] { return localized("settings.advanced.guided_grammar.label", "Guided Grammar"); }},
            {llm && !diffusion && !SettingsNumberText::trimmedBlanks(m_reasoningParser).isEmpty(),
             [this] { return SettingsNumberText::trimmedBlanks(m_reasoningParser); }},
            {llm && !m_chatTemplateEntries.isEmpty(),
             [this] {
                 // Counts the entries of the chat template list, not their contents, so three
                 // entries read "3 kwargs".
                 return localized("settings.summary.kwargs", "%1 kwargs").arg(m_chatTemplateEntries.size());
             }},
            {embeddingAudioSupported() && m_embeddingAudioEnabled,
             [] { return localized("settings.advanced.embedding_audio.label", "Audio Input"); }},
        });
    case ModelSettingsPage::experimental:
        // The model pointer is tested first in the ANE line, because the backend is read through
        // it and there may be no model.
        return namesOf({
            {m_model && m_model->anePrefillBackend && m_qwen35AnePrefillEnabled,
             [] { return localized("settings.summary.ane_prefill", "ANE Prefill"); }},
            {isDSAConfigModel() && m_indexCacheEnabled,
             [] { return localized("settings.experimental.indexcache.label", "IndexCache"); }},
            {loopcdSupported() && m_loopcdEnabled, [] { return localized("settings.experimental.loopcd.label", "LoopCD"); }},
            {m_specprefillEnabled, [] { return localized("settings.experimental.specprefill.label", "SpecPrefill"); }},
        });
    }
    return {};
}

// Looks up the display label of the engine in use among the engines the model lists.
QString ModelSettingsScreenVM::externalEngineLabel() const
{
    const QString engine = effectiveExternalEngine();
    // With no model, or a model without an engine list, this is an empty list. The loop then does
    // nothing and the engine's id is returned.
    const QList<ExternalEngineOption> engines =
        m_model ? m_model->externalEngines.value_or(QList<ExternalEngineOption>()) : QList<ExternalEngineOption>();
    for (const ExternalEngineOption& option : engines) {
        if (option.id == engine)
            return option.label;
    }
    // An id that is not in the list is shown as it is, so the summary still names the engine.
    return engine;
}
