// The external engine's share of the Integrations screen's state: what the
// launcher row shows and the editing of the launcher's path.
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Shared/Localized.h"

#include <QPointer>

using SettingsNumberText::trimmedBlanks;
using Values = IntegrationsScreenVM::Values;

// No status at all is treated like an unavailable launcher, so the path can be entered before any
// status has arrived.
bool IntegrationsScreenVM::showsBrumoPathField() const
{
    return m_values.editingBrumoPath || !m_known.brumo || !m_known.brumo->available;
}

IntegrationsScreenVM::BrumoLauncherRow IntegrationsScreenVM::brumoLauncherRow() const
{
    return launcherRowFor(m_known.brumo, m_values.editingBrumoPath, m_known.brumoPathSetting, m_values.brumoPathDraft);
}

// Builds the row from its arguments alone, either as a pill for a working launcher or as a path
// form.
IntegrationsScreenVM::BrumoLauncherRow IntegrationsScreenVM::launcherRowFor(
    const std::optional<GlobalSettingsBrumoStatus>& status, bool editing, const QString& pathSetting,
    const QString& pathDraft)
{
    BrumoLauncherRow row;
    // When this comes out false, `status` is known to hold a value, which the dereferences in the
    // next block rely on.
    row.pathForm = editing || !status || !status->available;
    if (!row.pathForm) {
        row.sublabel = status->path;
        row.pillText = status->label.value_or(QStringLiteral("Brumo")) + QLatin1Char(' ')
                       + status->version.value_or(QString());
        row.pillTooltip = status->autoDetected.value_or(false)
                              ? localized("integrations.brumo.detected", "Found automatically",
                                          "Tooltip when the Brumo launcher was detected")
                              : localized("integrations.brumo.configured", "Set by path",
                                          "Tooltip when the Brumo launcher path was set by the user");
        return row;
    }
    // An available launcher gets this far only while its path is being edited. With no status the
    // sublabel keeps its initial value.
    if (status && status->available)
        row.sublabel = localized("integrations.brumo.binary.sub", "Path to the brumo or brumo-m1 launcher.",
                                 "Sublabel for the Brumo launcher path field");
    else if (status)
        row.sublabel = status->reason;
    // A draft of blanks alone does not enable applying, as patchFor() would trim it to an empty
    // path.
    row.applyEnabled = !trimmedBlanks(pathDraft).isEmpty();
    row.showsDetect = !pathSetting.isEmpty();
    row.showsCancel = editing;
    return row;
}

void IntegrationsScreenVM::beginEditingBrumoPath()
{
    // The configured path comes first, then the path the status reports, then an empty draft.
    QString draft = m_known.brumoPathSetting;
    if (draft.isEmpty())
        draft = m_known.brumo ? m_known.brumo->path.value_or(QString()) : QString();
    edit(&Values::brumoPathDraft, draft);
    // Opened after the draft is filled, so the form does not appear with an older draft.
    edit(&Values::editingBrumoPath, true);
}

void IntegrationsScreenVM::cancelEditingBrumoPath()
{
    // The draft is left as it is; beginEditingBrumoPath() replaces it at the next opening.
    edit(&Values::editingBrumoPath, false);
}

void IntegrationsScreenVM::chooseBrumoLauncher()
{
    if (!chooseLauncherFile)
        return;
    // The callback may run after this object is gone; the guarded pointer is then null and the
    // path is dropped.
    QPointer<IntegrationsScreenVM> self = this;
    chooseLauncherFile([self](const QString& path) {
        // An empty path leaves the draft alone. A chosen one only fills the draft, and save() with
        // Field::brumoPath sends it.
        if (self && !path.isEmpty())
            self->edit(&Values::brumoPathDraft, path);
    });
}
