/*
 * Runs the editor and the delete confirmation for presets held in the store. An editor opens
 * through startNew or edit, works on a draft copy, and closes through cancel or a save that passes
 * the check. Deleting takes two calls, a request that keeps a copy and a confirmation that removes
 * by id. Store changes and local state changes are both announced by the same signal, so one
 * action may raise it more than once.
 */
#include "AppView/ViewModels/AskAISettings/AskAIPresetsVM.h"

#include "AskAI/AskAIPresetValidation.h"
#include "AskAI/AskAIStore.h"
#include "Shared/Localized.h"

#include <algorithm>

AskAIPresetsVM::AskAIPresetsVM(AskAIStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&m_store, &AskAIStore::prefsChanged, this, &AskAIPresetsVM::changed);
}

const QList<AskAIPreset>& AskAIPresetsVM::presets() const
{
    return m_store.prefs().presets;
}

// Worked out from the store on each call, not remembered: if the preset being edited is deleted
// meanwhile, its editor counts as creating and a save appends it again.
bool AskAIPresetsVM::isCreating() const
{
    if (!m_editingID)
        return false;
    const QList<AskAIPreset>& stored = presets();
    return std::none_of(stored.begin(), stored.end(), [&](const AskAIPreset& p) { return p.id == *m_editingID; });
}

void AskAIPresetsVM::setDraft(const AskAIPreset& draft)
{
    // An equal draft stays silent, so a widget that writes back what it was just shown does not
    // set off another round of updates.
    if (draft == m_draft)
        return;
    m_draft = draft;
    emit changed();
}

void AskAIPresetsVM::startNew()
{
    m_editError.reset();
    m_draft = AskAIPreset();
    // The editor takes the blank draft's own id; as long as no stored preset has it, save appends
    // instead of replacing.
    m_editingID = m_draft.id;
    emit changed();
}

void AskAIPresetsVM::edit(const QUuid& id)
{
    const QList<AskAIPreset>& stored = presets();
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const AskAIPreset& p) { return p.id == id; });
    // An id that is no longer stored leaves the current editor and its draft as they are.
    if (found == stored.end())
        return;
    m_editError.reset();
    m_draft = *found;
    m_editingID = id;
    emit changed();
}

void AskAIPresetsVM::cancel()
{
    // The draft itself stays behind, but startNew and edit both replace it before an editor opens
    // again.
    m_editingID.reset();
    m_editError.reset();
    emit changed();
}

void AskAIPresetsVM::save()
{
    AskAIPreset preset = m_draft;
    preset.command = normalizedCommand(preset.command);
    // The check sees the normalised command, the same text that would be stored, along with the
    // presets already there.
    if (const auto failure = AskAIPresetValidations::check(preset, presets())) {
        m_draft = preset;
        m_editError = AskAIPresetValidations::message(*failure);
        emit changed();
        return;
    }
    // The editor closes before the store is touched, so a listener that reacts to the store's
    // signal already finds it idle.
    m_editingID.reset();
    m_editError.reset();
    m_store.update([&](AskAIPrefs& prefs) {
        auto found = std::find_if(prefs.presets.begin(), prefs.presets.end(),
                                  [&](const AskAIPreset& p) { return p.id == preset.id; });
        // Matching by id keeps an edited preset at its place in the list, even when its command
        // was renamed.
        if (found != prefs.presets.end())
            *found = preset;
        else
            prefs.presets.append(preset);
    });
    emit changed();
}

void AskAIPresetsVM::requestDelete(const QUuid& id)
{
    const QList<AskAIPreset>& stored = presets();
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const AskAIPreset& p) { return p.id == id; });
    if (found == stored.end())
        return;
    // A copy, so the confirmation can still name the preset if the store changes while the
    // question is open.
    m_pendingDelete = *found;
    emit changed();
}

void AskAIPresetsVM::confirmDelete()
{
    if (!m_pendingDelete)
        return;
    // The id is copied out first because the reset destroys the preset that holds it.
    const QUuid id = m_pendingDelete->id;
    m_pendingDelete.reset();
    m_store.update([&](AskAIPrefs& prefs) {
        prefs.presets.removeIf([&](const AskAIPreset& p) { return p.id == id; });
    });
    emit changed();
}

void AskAIPresetsVM::dismissDelete()
{
    if (!m_pendingDelete)
        return;
    m_pendingDelete.reset();
    emit changed();
}

QString AskAIPresetsVM::deleteTitle() const
{
    const QString command = m_pendingDelete ? m_pendingDelete->command : QString();
    return localized("askai.presets.delete.title", "Delete /%@?",
                     "Title of the confirmation that deletes a preset; the argument is its command")
        .replace(QStringLiteral("%@"), command);
}

QString AskAIPresetsVM::normalizedCommand(const QString& command)
{
    // The order counts: trimming first lets the slash be found behind leading spaces. " /Fix "
    // becomes "fix", while "//fix" keeps one slash.
    QString normalized = command.trimmed().toLower();
    if (normalized.startsWith(u'/'))
        normalized.remove(0, 1);
    return normalized;
}

QString AskAIPresetsVM::detail(const AskAIPreset& preset)
{
    QStringList parts{preset.model.isEmpty()
                          ? localized("askai.presets.no_model", "No model", "Preset summary when no model is chosen")
                          : preset.model};
    if (preset.allowThinking)
        parts << localized("askai.row.thinking", "Thinking");
    if (preset.autoCopy)
        parts << localized("askai.row.auto_copy", "Auto Copy");
    if (preset.tools.enabled)
        parts << localized("askai.tools.row", "Tool Calling");
    return parts.join(QStringLiteral(" \u00B7 "));
}

bool AskAIPresetsVM::modelReadsImages(const std::optional<QSet<QString>>& visionModels, const QString& model)
{
    // Without lists there is nothing to hold against the model, so the answer is yes; once they
    // are loaded, a named model must be in the set.
    return !visionModels || model.isEmpty() || visionModels->contains(model);
}
