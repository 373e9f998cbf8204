/*
 * Decides what the basic settings list shows for the current model and with which wording. Two
 * predicates answer questions about the kind of model, and the row builder combines them with the
 * view model's own flags. Hidden rows stay in the list with a false shown flag, so the order is
 * fixed. The thinking predicate also gates rows of the advanced page, so a change to it reaches
 * further than this list.
 */
#include "AppView/ViewModels/ModelSettings/BasicSectionRows.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"

bool BasicSectionRows::showsThinking(const ModelSettingsScreenVM& vm)
{
    return vm.isLLMLike() && !vm.isDiffusionModel();
}

bool BasicSectionRows::isGguf(const ModelSettingsScreenVM& vm)
{
    // Tests that there is a model before reading its format. Without one the answer is false,
    // which leaves the model type row visible.
    return vm.model() && vm.model()->modelFormat == QStringLiteral("gguf");
}

QList<SettingsRowState> BasicSectionRows::rows(const ModelSettingsScreenVM& vm)
{
    QList<SettingsRowState> rows;
    rows.append({alias, localized("settings.basic.alias.label", "Model Alias", "Row label"),
                 localized("settings.basic.alias.sub",
                           "API requests can also call this model by its alias instead of the model name.",
                           "Row explanation")});
    rows.append({modelType, localized("settings.basic.model_type.label", "Model Type", "Row label"), std::nullopt,
                 !isGguf(vm)});
    const bool reranker = vm.showsRerankerContextWindow();
    // One row serves two kinds of model. The reranker wording wins if both flags are set; with
    // neither set the row is hidden and its embedding wording goes unseen.
    rows.append({contextWindow, localized("settings.basic.context_window.label", "Context Window", "Row label"),
                 reranker ? localized("settings.basic.reranker_context_window.sub",
                                      "Used when a request does not set max_length. Jina rerankers read documents "
                                      "together up to this many tokens, other rerankers cut each query-document "
                                      "pair to this length.",
                                      "Row explanation for reranker models")
                          : localized("settings.basic.embedding_context_window.sub",
                                      "Longer inputs are truncated to this length when a request does not set "
                                      "max_length.",
                                      "Row explanation for embedding models"),
                 vm.showsEmbeddingContextWindow() || reranker});
    rows.append({ttl, localized("settings.basic.ttl.label", "TTL", "Row label: idle unload time"),
                 localized("settings.basic.ttl.sub", "Unloads the model automatically after it stays idle this long.",
                           "Row explanation")});
    rows.append({pin, localized("settings.advanced.pin_memory.label", "Pin in memory", "Row label"),
                 localized("settings.advanced.pin_memory.sub", "Keep this model resident between requests",
                           "Row explanation")});
    rows.append({favorite, localized("settings.advanced.favorite.label", "Favorite", "Row label"),
                 localized("settings.advanced.favorite.sub", "List this model first in model lists",
                           "Row explanation")});
    const bool forced = vm.thinkingForced();
    SettingsRowState thinkingRow{thinking,
                                 localized("settings.advanced.enable_thinking.label", "Enable Thinking", "Row label"),
                                 forced ? localized("settings.k2.thinking_hint",
                                                    "K2 uses reasoning effort. Use Thinking Budget to limit reasoning.",
                                                    "Row explanation when the model always thinks")
                                        : localized("settings.advanced.enable_thinking.sub",
                                                    "Enable reasoning/thinking mode for this model",
                                                    "Row explanation"),
                                 showsThinking(vm)};
    // Forced thinking locks the switch in both directions, while the row stays visible with the
    // hint as its explanation.
    thinkingRow.enabled = !forced;
    rows.append(thinkingRow);
    // Placed after the final append so that it works on the full list, including a thinking row
    // that may be hidden.
    SettingsRowState::markLast(rows);
    return rows;
}
