/*
 * Derives the state of the external engine row from the view model and an engine list passed in,
 * and keeps nothing between calls. Two notions of the engine run through it: the stored choice,
 * which may be empty, and the engine in effect, which a GGUF model has even without a choice. The
 * switch and the explanatory line go by the engine in effect, while the picker goes by the stored
 * choice. List order matters throughout, because the first compatible engine is the one offered.
 */
#include "AppView/ViewModels/ModelSettings/ExternalEngineRowModel.h"

#include "Shared/Localized.h"

namespace ExternalEngineRowModel {

namespace {

// The pointer leads into the caller's list, so it holds only while that list lives and is not
// modified. An id that is not listed gives null, and of two equal ids the first wins.
const ExternalEngineOption* byID(const QList<ExternalEngineOption>& engines, const QString& id)
{
    for (const ExternalEngineOption& engine : engines)
        if (engine.id == id)
            return &engine;
    return nullptr;
}

// Treats a missing text and an empty one alike, so an empty reason falls through to the next
// explanation and does not blank the line.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

}

std::optional<QString> usableEngine(const QList<ExternalEngineOption>& engines)
{
    // List order is the order of preference: with A incompatible and B and C compatible, the
    // result is B.
    for (const ExternalEngineOption& engine : engines)
        if (engine.compatible)
            return engine.id;
    return std::nullopt;
}

bool isGGUF(const ModelSettingsScreenVM& vm)
{
    return vm.model() && vm.model()->modelFormat == QLatin1String("gguf");
}

std::optional<QString> draftRepo(const ModelSettingsScreenVM& vm, const QList<ExternalEngineOption>& engines)
{
    const ExternalEngineOption* engine = byID(engines, vm.effectiveExternalEngine());
    // The id in effect is empty while the switch is off and may also be absent from the list; the
    // first engine then stands in.
    if (!engine && !engines.isEmpty())
        engine = &engines.first();
    // A compatible engine serves the model without a download, so nothing is offered for it.
    if (!engine || engine->compatible)
        return std::nullopt;
    return engine->draftRepo;
}

QString sublabel(const ModelSettingsScreenVM& vm, const QList<ExternalEngineOption>& engines,
                 const std::optional<QString>& draftError)
{
    // The checks run from the most specific text to the most general: a failed draft download, the
    // reason the engine in effect cannot run, the first engine's reason when none can, the GGUF
    // note, then the plain explanation.
    if (draftError)
        return *draftError;
    if (const ExternalEngineOption* effective = byID(engines, vm.effectiveExternalEngine()))
        if (!effective->compatible && hasText(effective->reason))
            return *effective->reason;
    // An empty list has no usable engine either, so the emptiness check must come before first()
    // is read.
    if (!usableEngine(engines) && !engines.isEmpty() && hasText(engines.first().reason))
        return *engines.first().reason;
    if (isGGUF(vm))
        return localized("settings.advanced.external_engine.gguf", "GGUF models run on an external engine only.",
                         "Why the external engine switch of a GGUF model is locked on");
    return localized("settings.advanced.external_engine.sub",
                     "Serve this model with another inference engine in its own process instead of Vorn's own engines.",
                     "Explains the external engine switch");
}

QList<SettingsOption> pickerOptions(const ModelSettingsScreenVM& vm, const QList<ExternalEngineOption>& engines)
{
    QList<SettingsOption> options;
    // The chosen engine stays in the list even when it is incompatible, so the picker has an entry
    // for its current value. With A chosen but incompatible and B compatible, both appear.
    for (const ExternalEngineOption& engine : engines)
        if (engine.compatible || engine.id == vm.externalEngine())
            options.append({engine.id, engine.label});
    return options;
}

bool showsPicker(const ModelSettingsScreenVM& vm)
{
    // Reads the stored choice, so a GGUF model whose engine is merely implied has the switch on
    // but no picker.
    return !vm.externalEngine().isEmpty();
}

bool switchOn(const ModelSettingsScreenVM& vm)
{
    return !vm.effectiveExternalEngine().isEmpty();
}

bool switchEnabled(const ModelSettingsScreenVM& vm, const QList<ExternalEngineOption>& engines)
{
    // Turning the switch off would clear the stored choice, yet a GGUF model would still have its
    // engine in effect, so the switch is locked.
    if (isGGUF(vm))
        return false;
    // A usable engine is needed only to turn the switch on; a stored choice can be cleared even
    // when no engine is compatible.
    return !(vm.externalEngine().isEmpty() && !usableEngine(engines));
}

QString engineForSwitch(bool on, const QList<ExternalEngineOption>& engines)
{
    // The empty string means no external engine. It is also the result of turning on with no
    // compatible engine.
    return on ? usableEngine(engines).value_or(QString()) : QString();
}

bool shows(const ModelSettingsScreenVM& vm)
{
    // The model and its optional engine list are tested before they are dereferenced; a missing
    // list and an empty one both hide the row.
    return vm.isLLMLike() && !vm.isDiffusionModel() && vm.model() && vm.model()->externalEngines
        && !vm.model()->externalEngines->isEmpty();
}

}
