/*
 * Builds the row list for a model's generation defaults from two facts read once from the view
 * model: whether it is a diffusion model and whether VLM MTP is on. The first decides which rows
 * are shown, the second whether the penalty rows can be edited. Rows that do not apply stay in the
 * list with their shown flag off, so the list has the same ids in the same order for any model.
 */
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"

bool GenerationSectionRows::shown(const ModelSettingsScreenVM& vm)
{
    // A model without a type counts as language-like too, so the section also shows while no model
    // is set.
    return vm.isLLMLike();
}

QString GenerationSectionRows::vlmMtpLockText()
{
    return localized("settings.sampling.locked.vlm_mtp", "Disable VLM MTP to edit this setting.",
                     "Why a setting cannot be changed while VLM MTP is on");
}

QList<SettingsRowState> GenerationSectionRows::rows(const ModelSettingsScreenVM& vm)
{
    const bool sampling = !vm.isDiffusionModel();
    const bool locked = vm.vlmMtpEnabled();
    // Builds a penalty row, so both penalties follow the same lock rule. The lambda captures
    // locals by reference and must not be kept beyond this call.
    const auto penalty = [&](const char* id, QString label, QString sublabel) {
        // While locked, the reason replaces the explanation, so the user reads why the row cannot
        // be edited without hovering over it.
        SettingsRowState row{id, std::move(label), locked ? vlmMtpLockText() : std::move(sublabel), sampling};
        // A locked row is disabled, not hidden; whether it is shown depends on the model alone.
        row.enabled = !locked;
        row.toolTip = locked ? vlmMtpLockText() : QString();
        return row;
    };
    // The last value in a row's braces is its shown flag. Context window, token limit and
    // temperature leave it out and keep the default, which is why a diffusion model still gets
    // them.
    QList<SettingsRowState> rows{
        {contextWindow, localized("settings.basic.context_window.label", "Context Window", "Row label"),
         localized("settings.basic.context_window.sub",
                   "Sets the total context size the model can handle. Longer prompts are rejected.",
                   "Row explanation")},
        {maxTokens, localized("settings.basic.max_tokens.label", "Max Tokens", "Row label"),
         localized("settings.basic.max_tokens.sub",
                   "Limits how many tokens the model generates in one turn when the request does not set max_tokens.",
                   "Row explanation")},
        {temperature, localized("settings.basic.temperature.label", "Temperature", "Row label"),
         localized("settings.basic.temperature.sub", "Sampling randomness (≥ 0). 0 = deterministic.",
                   "Row explanation")},
        {topP, localized("settings.basic.top_p.label", "Top P", "Row label"),
         localized("settings.basic.top_p.sub", "Nucleus sampling cutoff (0 < p ≤ 1).", "Row explanation"), sampling},
        {topK, localized("settings.basic.top_k.label", "Top K", "Row label"),
         localized("settings.basic.top_k.sub", "Limit candidates to top K (0 turns it off).", "Row explanation"),
         sampling},
        {minP, localized("settings.basic.min_p.label", "Min P", "Row label"),
         localized("settings.basic.min_p.sub", "Minimum probability floor (0 ≤ p ≤ 1).", "Row explanation"),
         sampling},
        penalty(repetitionPenalty, localized("settings.basic.repetition_penalty.label", "Repetition Penalty", "Row label"),
                localized("settings.basic.repetition_penalty.sub", "Penalize repeated tokens (−2 to 2).",
                          "Row explanation")),
        penalty(presencePenalty, localized("settings.basic.presence_penalty.label", "Presence Penalty", "Row label"),
                localized("settings.basic.presence_penalty.sub", "Penalize tokens already present (−2 to 2).",
                          "Row explanation")),
        {forceSampling, localized("settings.advanced.force_sampling.label", "Force Sampling", "Row label"),
         localized("settings.advanced.force_sampling.sub",
                   "Uses these Temperature, Top P and Top K values even when a client or agent requests different "
                   "ones.",
                   "Row explanation"),
         sampling},
    };
    // Runs after the list is complete, since a row appended later would follow the one already
    // marked.
    SettingsRowState::markLast(rows);
    return rows;
}
