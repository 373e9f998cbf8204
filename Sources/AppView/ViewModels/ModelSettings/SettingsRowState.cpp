/*
 * Works on a list of rows the caller owns, marking the end of a group in place and looking rows up
 * by id.
 */
#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"

void SettingsRowState::markLast(QList<SettingsRowState>& rows)
{
    bool found = false;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // Every row is written, so a mark left from an earlier call is cleared.
        row->isLast = !found && row->shown;
        found = found || row->shown;
    }
}

const SettingsRowState* SettingsRowState::find(const QList<SettingsRowState>& rows, const QString& id)
{
    for (const SettingsRowState& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}
